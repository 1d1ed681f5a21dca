/*
 * Finds programs on the PATH and starts them with posix_spawn, whose file actions set the child's
 * folder and streams. An absolute path from found_on_path can go straight to run_in_folder, which
 * feeds the child through one pipe, drains a second to its end and then waits for the exit status.
 * start_with_files connects the child to files and returns at once, so the caller has to reap the
 * pid it gets.
 */
#include "command/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/posix.h"
#include "report/reporter.h"

extern char** environ;

namespace regrid2x {
namespace {

// The ends of a pipe, closed when it goes.
struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int ends[2];
    // The flag keeps these descriptors out of the child, while the copies dup2 makes there lose it
    // and survive the exec. Without it the child would hold the write end of its own input and
    // wait for ever for end of file.
    if (::pipe2(ends, O_CLOEXEC) == 0) {
      read = ends[0];
      write = ends[1];
    }
  }
  ~Pipe() {
    (void)close_once(read);
    (void)close_once(write);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool open() const { return read >= 0; }
  // Leaving -1 behind keeps the destructor from closing the number again once it may belong to
  // another file.
  void close_read() { (void)close_once(std::exchange(read, -1)); }
  void close_write() { (void)close_once(std::exchange(write, -1)); }
};

struct Actions {
  posix_spawn_file_actions_t a;
  Actions() { ::posix_spawn_file_actions_init(&a); }
  ~Actions() { ::posix_spawn_file_actions_destroy(&a); }
  Actions(const Actions&) = delete;
  Actions& operator=(const Actions&) = delete;
};

// A program's argv: its arguments' texts, then a null.
std::vector<char*> argv_of(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // The pointers lead into args, which must outlive the vector.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  return argv;
}

Ran not_started(int error) { return {127, 0, false, std::strerror(error)}; }

// The absolute, resolved path of a file or folder, or empty.
std::string resolved(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string r = real;
  std::free(real);
  return r;
}

}  // namespace

FoundOnPath found_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  // A PATH that is set but empty is one empty entry, thus the current folder, not this default.
  const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t from = 0;
  for (;;) {
    const std::size_t to = folders.find(':', from);
    // An empty entry is the current folder, as the shells take it.
    std::string candidate(folders, from, to == std::string::npos ? std::string::npos : to - from);
    if (candidate.empty()) candidate.push_back('.');
    candidate.push_back('/');
    candidate.append(name);
    struct stat st;
    // A folder can pass the X_OK test too, hence the check for a regular file.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      if (candidate.front() == '/') return {candidate, false};
      char* here = ::getcwd(nullptr, 0);
      if (here == nullptr) return {};
      std::string absolute = here;
      std::free(here);
      absolute += '/';
      absolute += candidate;
      return {absolute, true};
    }
    if (to == std::string::npos) return {};
    from = to + 1;
  }
}

std::string find_on_path(const std::string& name) { return found_on_path(name).path; }

bool lies_in(const std::string& path, const std::string& folder) {
  const std::string within = resolved(folder);
  if (within.empty()) return false;
  const auto inside = [&](const std::string& p) {
    // The added slash keeps /a/bc from counting as inside /a/b; the root already ends in one.
    return !p.empty() && (p == within || p.rfind(within == "/" ? within : within + "/", 0) == 0);
  };
  const std::size_t slash = path.rfind('/');
  // Two tests, as a link may sit in the folder and lead out, or sit outside and lead in.
  return inside(resolved(path)) || inside(resolved(slash == std::string::npos ? "." : path.substr(0, slash + 1)));
}

Ran run_in_folder(const std::string& path, const std::vector<std::string>& args, const std::string& folder,
                  const std::string& input, Kept kept) {
  Pipe in, out;
  if (!in.open() || !out.open()) return not_started(errno);
  Actions actions;
  posix_spawn_file_actions_t* const a = &actions.a;
  ::posix_spawn_file_actions_addchdir_np(a, folder.c_str());
  ::posix_spawn_file_actions_adddup2(a, in.read, STDIN_FILENO);
  if (kept == Kept::Output) {
    ::posix_spawn_file_actions_adddup2(a, out.write, STDOUT_FILENO);
  } else {
    ::posix_spawn_file_actions_addopen(a, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(a, out.write, Reporter::stream());
  }
  std::vector<char*> argv = argv_of(args);
  pid_t child = -1;
  if (const int error = ::posix_spawn(&child, path.c_str(), a, nullptr, argv.data(), environ); error != 0) {
    return not_started(error);
  }
  in.close_read();
  // Our copy of the write end must go before the reading starts, or the loop below would not see
  // end of file.
  out.close_write();
  // The input is a few bytes: a pipe takes them whole.  A program that
  // ends without reading them is no failure of the job's.
  (void)write_whole(in.write, input.data(), input.size());
  in.close_write();
  Ran ran;
  char buffer[65536];
  // Reading comes before waiting, since a child that fills the pipe blocks until someone reads.
  for (ssize_t n; (n = read_retrying(out.read, buffer, sizeof buffer)) > 0;) {
    ran.kept.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0;
  if (waitpid_retrying(child, &status) < 0) return not_started(errno);
  // Ended by signal 9, a run has status 137 and signal 9.
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ran.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return ran;
}

pid_t start_with_files(const std::string& path, const std::vector<std::string>& args, const std::string& input,
                       const std::string& output, int& error, bool append) {
  Actions actions;
  ::posix_spawn_file_actions_addopen(&actions.a, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions.a, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0666);
  ::posix_spawn_file_actions_adddup2(&actions.a, STDOUT_FILENO, Reporter::stream());
  std::vector<char*> argv = argv_of(args);
  pid_t child = -1;
  error = ::posix_spawn(&child, path.c_str(), &actions.a, nullptr, argv.data(), environ);
  return error == 0 ? child : -1;
}

}  // namespace regrid2x
