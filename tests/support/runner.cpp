/*
 * Starts a program in a child process and collects its exit status and what it wrote. run_in does
 * this with fork and exec, the streams redirected to files in a Scratch of its own, and the other
 * runners and copy_sample_state build on it. Files rather than pipes mean that a program with much
 * output never blocks on a parent that only waits. The remaining functions read, write and format
 * text for the tests.
 */
#include "runner.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace testing_support {

Scratch::Scratch() {
  std::string pattern = (fs::temp_directory_path() / "regrid2x-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  // mkdtemp makes the folder for its owner alone; run_tool_unprivileged needs it open to another
  // user.
  fs::permissions(path_, fs::perms::all);
}

Scratch::~Scratch() {
  std::error_code ec;
  // Restore what tests took away so that everything can be removed.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // Permissions come back before the iterator steps into a folder, which it could not list
    // otherwise. Links are left out because the change would reach their targets, perhaps outside
    // the scratch folder.
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

std::vector<std::string> Scratch::entries() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string diagnostic(int status, const char* message, int unit, const fs::path& file, const char* tool) {
  return std::string(tool) + ": severe (" + std::to_string(status) + "): " + message + ", unit " +
         std::to_string(unit) + ", file " + file.string() + "\n";
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string test_name(const std::string& why, std::size_t index) {
  std::string name;
  bool upper = true;
  for (char c : why) {
    // Characters other than letters and digits are dropped and the next letter made a capital: "a
    // syntax error" with index 6 becomes ASyntaxError_6. The cast keeps a negative char out of
    // isalnum, which is undefined for it.
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      upper = false;
    } else {
      upper = true;
    }
  }
  return name + "_" + std::to_string(index);
}

std::string escaped(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\f':
        out += "\\f";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

void write_file(const fs::path& p, const std::string& content) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

Outcome run_in(const fs::path& dir, const std::vector<std::string>& argv, const std::optional<std::string>& input,
               const Launch& how) {
  // A folder apart from dir, so that the captured streams do not show up among the entries a test
  // looks at.
  Scratch capture;
  const fs::path in_path = capture / "stdin", out_path = capture / "stdout", err_path = capture / "stderr";
  write_file(in_path, input.value_or(""));
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int in = ::open(input ? in_path.c_str() : "/dev/null", O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    // _exit leaves without running the exit handlers or flushing the buffers that the child copied
    // from the test program.
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(dir.c_str()) != 0) {
      ::_exit(127);
    }
    for (const int fd : {in, out, err}) {
      if (fd > 2) ::close(fd);
    }
    // Closed only after the redirection, which would open them again.
    for (const int fd : how.closed) ::close(fd);
    if (how.file_size_limit >= 0) {
      // The hard limit is lowered with the soft one, so an ordinary user's program cannot raise it
      // again. The captured stdout and stderr are files too and fall under it.
      const rlimit limit{static_cast<rlim_t>(how.file_size_limit), static_cast<rlim_t>(how.file_size_limit)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    // The pending alarm survives exec and kills a program that hangs.
    if (how.timeout_seconds > 0) ::alarm(how.timeout_seconds);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  // A wait interrupted by a signal is taken up again.
  while (::waitpid(pid, &status, 0) < 0) {
  }
  Outcome o;
  // A run that the alarm ended gives 128 + 14 = 142.
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  o.out = read_file(out_path);
  o.err = read_file(err_path);
  return o;
}

Outcome run_tool(const fs::path& dir, const std::optional<std::string>& input, const Launch& how) {
  return run_in(dir, {REGRID2X_EXE}, input, how);
}

Outcome run_tool_unprivileged(const fs::path& dir, const std::optional<std::string>& input) {
  const fs::path copy = dir / ".regrid2x";
  // Overwriting allows a second run in the same folder. The copy remains there and counts among
  // its entries.
  fs::copy_file(REGRID2X_EXE, copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, fs::perms::all);
  if (::geteuid() != 0) return run_in(dir, {copy.string()}, input);
  return run_in(dir, {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", copy.string()}, input);
}

void copy_sample_state(const fs::path& dir, const std::string& digits) {
  static std::map<std::string, fs::path> made;
  // Owns the folders that made points to until the program ends; through pointers, as a Scratch
  // can be neither copied nor moved.
  static std::vector<std::unique_ptr<Scratch>> keep;
  auto it = made.find(digits);
  if (it == made.end()) {
    keep.push_back(std::make_unique<Scratch>());
    const fs::path where = keep.back()->path();
    const Outcome o =
        run_in(where, {MAKESTATE_EXE, std::string(1, digits[0]), std::string(1, digits[1]), std::string(1, digits[2])},
               std::nullopt);
    // Thrown before the folder enters made, so a later call tries again.
    if (o.status != 0) throw std::runtime_error("makestate failed: " + o.err);
    it = made.emplace(digits, where).first;
  }
  for (const auto& e : fs::directory_iterator(it->second)) {
    const fs::path target = dir / e.path().filename();
    fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing);
    // Another user may read the copies but not change them, whatever modes the originals have.
    fs::permissions(target,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  }
}

}  // namespace testing_support
