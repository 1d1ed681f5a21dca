/*
 * Turns the folders given on a command line into a flat list of states and converts that list to
 * and from its stored forms. folders_below walks the trees with an explicit stack and hands its
 * paths to states_listed, which runs the job's --list on them in batches and parses the output
 * with states_of_list. That parser also reads what nul_list writes, so the two must agree on the
 * format of four NUL-ended fields. lines_list writes one state a line and refuses folder names
 * that would break a line. Errors are thrown as failures that carry an exit status, with folder
 * names escaped by shown.
 */
#include "campaign/statelist.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/posix.h"
#include "base/stateid.h"
#include "campaign/statuses.h"
#include "command/process.h"
#include "report/failure.h"

namespace regrid2x::campaign {
namespace {

// A folder's name as a line shows it: a control character, and a byte that
// is not ASCII, as \n, \r, \t or \xNN, so that the name stays on its line.
std::string shown(const std::string& name) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string s = "'";
  for (const char c : name) {
    // A plain char may be signed: a byte such as 0xe9 would then be negative and give a wrong
    // index into hex.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      s += "\\n";
    } else if (c == '\r') {
      s += "\\r";
    } else if (c == '\t') {
      s += "\\t";
    } else if (u < 0x20 || u >= 0x7f || c == '\\') {
      // The byte 0xe9 becomes \xe9, from hex[14] and hex[9]. A backslash is doubled, so a name
      // holding a backslash and an n is not shown like one holding a line feed.
      s += c == '\\' ? std::string("\\\\") : std::string{'\\', 'x', hex[u >> 4], hex[u & 15]};
    } else {
      s += c;
    }
  }
  return s + "'";
}

Failure unreadable(const std::string& folder, int error) {
  return failure(folder_status, "cannot read the folder " + shown(folder) + ": " + std::strerror(error));
}

// The folder at path: which it is (device and inode), and the names of
// the folders in it, in byte order.  Links in it are not followed; the
// folder itself is when follow is set.
struct Folder {
  std::pair<unsigned long long, unsigned long long> id;  // device, inode
  std::vector<std::string> subfolders;
};
Folder read_folder(const std::string& path, bool follow) {
  // With O_NOFOLLOW the open fails on a link, so a subfolder replaced by a link after its parent
  // was read is reported, not walked.
  const int fd = open_retrying(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) throw unreadable(path, errno);
  struct stat self;
  if (::fstat(fd, &self) != 0) {
    // The close may change errno, so the reason is saved first.
    const int error = errno;
    (void)close_once(fd);
    throw unreadable(path, error);
  }
  // On success dir owns fd and closedir closes both; fd itself is closed here just when fdopendir
  // fails.
  DIR* const dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    (void)close_once(fd);
    throw unreadable(path, error);
  }
  std::vector<std::string> names;
  // readdir returns null both at the end and on an error, and errno alone tells them apart, so it
  // is zeroed before each call.
  errno = 0;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    // A job's private folder holds links to a state's files, no state.
    if (name == "." || name == ".." || name.starts_with(private_folder_prefix)) continue;
    struct stat st;
    // Some file systems leave the type unknown, and fstatat then settles it without following a
    // link. An entry whose fstatat fails is passed over.
    if (e->d_type == DT_DIR ||
        (e->d_type == DT_UNKNOWN && ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))) {
      names.push_back(name);
    }
    errno = 0;
  }
  const int error = errno;
  ::closedir(dir);
  if (error != 0) throw unreadable(path, error);
  std::sort(names.begin(), names.end());
  const FileVersion version = version_of(self);
  return {{version.device, version.inode}, std::move(names)};
}

// A folder given, without the slashes that end it ("run/" is "run").
std::string trimmed(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// The arguments of one regrid2x-job --list: folders up to about 128 KiB,
// well within any system's bound on a command line.
constexpr std::size_t arguments_bytes = std::size_t{128} * 1024;

}  // namespace

std::string ListedState::answer() const { return folder + "/" + digits + ".check.json"; }

std::vector<std::string> folders_below(const std::vector<std::string>& given) {
  std::vector<std::string> folders;
  // Shared by all the folders given, so that overlapping trees are recognised by device and inode,
  // whatever path leads to them.
  std::set<std::pair<unsigned long long, unsigned long long>> seen;
  for (const std::string& top : given) {
    const std::string root = trimmed(top);
    struct stat st;
    if (::stat(root.c_str(), &st) != 0) {
      throw failure(folder_status, "cannot use the folder " + shown(root) + ": " + std::strerror(errno));
    }
    if (!S_ISDIR(st.st_mode))
      throw failure(folder_status, "cannot use the folder " + shown(root) + ": it is no folder");
    // Depth first, each folder before those below it.  A folder met before
    // (given twice, or below another given) is taken once.
    std::vector<std::pair<std::string, bool>> pending = {{root, true}};
    while (!pending.empty()) {
      // The entry is moved out before pop_back destroys it; a reference to it would dangle.
      auto [path, follow] = std::move(pending.back());
      pending.pop_back();
      const Folder folder = read_folder(path, follow);
      // Skipping here also leaves the subfolders off the stack, which ends the walk of a tree
      // already taken. Given run/a and then run, a keeps its first place and is not repeated after
      // run.
      if (!seen.insert(folder.id).second) continue;
      const std::string prefix = path == "/" ? path : path + "/";
      // The stack gives back the last entry first, so pushing b and then a makes a, with all below
      // it, come before b.
      for (auto n = folder.subfolders.rbegin(); n != folder.subfolders.rend(); ++n)
        pending.emplace_back(prefix + *n, false);
      folders.push_back(std::move(path));
    }
  }
  return folders;
}

std::vector<ListedState> states_listed(const std::string& job, const std::vector<std::string>& folders) {
  std::vector<ListedState> states;
  for (std::size_t from = 0; from < folders.size();) {
    std::vector<std::string> args = {"regrid2x-job", "--list", "--"};
    std::size_t bytes = 0;
    // The test on zero bytes lets a batch take its first folder however long its path, so each
    // round of the outer loop moves on. With 131000 bytes gathered, a path of 71 bytes still fits
    // and one of 72 starts the next batch.
    for (; from < folders.size() && (bytes == 0 || bytes + folders[from].size() < arguments_bytes); ++from) {
      args.push_back(folders[from]);
      bytes += folders[from].size() + 1;
    }
    const Ran listed = run_in_folder(job, args, ".", "", Kept::Output);
    if (!listed.started) throw failure(not_found_status, "cannot start " + job + ": " + listed.kept);
    if (listed.status != 0) {
      // The job's status 6 is passed on as a folder's fault; any other becomes a general failure.
      throw failure(
          listed.status == 6 ? folder_status : failed_status,
          "regrid2x-job could not list the states of the folders (status " + std::to_string(listed.status) + ")");
    }
    std::vector<ListedState> more = states_of_list(listed.kept, "regrid2x-job --list");
    states.insert(states.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  return states;
}

std::string nul_list(const std::vector<ListedState>& states) {
  std::string list;
  for (const ListedState& s : states) {
    list.append(s.folder).push_back('\0');
    // Each digit is a field of its own: folder run with digits 103 gives run, 1, 0 and 3, each
    // followed by a NUL.
    for (const char d : s.digits) {
      list.push_back(d);
      list.push_back('\0');
    }
  }
  return list;
}

// Empty bytes give an empty list, not a failure; callers that need a state check for that
// themselves.
std::vector<ListedState> states_of_list(const std::string& bytes, const char* name) {
  std::vector<std::string> fields;
  for (std::size_t from = 0; from < bytes.size();) {
    const std::size_t end = bytes.find('\0', from);
    if (end == std::string::npos)
      throw failure(folder_status, std::string(name) + " is no list: its last field has no NUL");
    fields.emplace_back(bytes, from, end - from);
    from = end + 1;
  }
  if (fields.size() % 4 != 0) {
    throw failure(folder_status, std::string(name) + " is no list: its fields are not four a state");
  }
  std::vector<ListedState> states;
  states.reserve(fields.size() / 4);
  for (std::size_t n = 0; n < fields.size(); n += 4) {
    ListedState s{std::move(fields[n]), fields[n + 1] + fields[n + 2] + fields[n + 3]};
    const bool digits = s.digits.size() == 3 &&
                        std::all_of(s.digits.begin(), s.digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (s.folder.empty() || !digits) {
      // States are counted from 1 in the message: the fields from n = 8 belong to state 3.
      throw failure(folder_status,
                    std::string(name) + " is no list: state " + std::to_string(n / 4 + 1) + " is no folder and digits");
    }
    states.push_back(std::move(s));
  }
  return states;
}

std::string lines_list(const std::vector<ListedState>& states) {
  std::string lines;
  for (const ListedState& s : states) {
    const bool feed = s.folder.find('\n') != std::string::npos;
    // back() needs a folder name that is not empty, which states_of_list ensures for the lists it
    // parses.
    if (feed || s.folder.back() == '\r') {
      throw failure(line_status, "the folder " + shown(s.folder) +
                                     (feed ? " holds a line feed" : " ends in a carriage return") +
                                     ", and states.txt holds one state a line: it cannot be in it (regrid2x-campaign "
                                     "itself runs it from its own list)");
    }
    // The digits come first, so a folder name with spaces in it is simply the rest of the line.
    lines += s.digits + " " + s.folder + "\n";
  }
  return lines;
}

}  // namespace regrid2x::campaign
