/*
 * Judges an output path in two passes: first by the names that chain_of_links gives for it, then,
 * if the path leads to an existing file, by device and inode. The second pass finds what names
 * alone cannot show, an input given under another spelling or a hard link to a state file.
 * guard_output turns a refusal into the thrown failure that ends the command.
 */
#include "output/stateguard.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "base/posix.h"
#include "base/stateid.h"
#include "io/files/nameguard.h"
#include "output/outputfile.h"
#include "report/failure.h"

namespace regrid2x {
namespace {

// "a/b/f" gives "a/b", "/f" gives "/" and "f" gives "."; the root has its own case because the
// text before its slash is empty.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A state file of the folder that is, by device and inode, the file st: a
// hard link under a state's name.  Empty when there is none.
std::string state_file_linked(const std::string& folder, const struct stat& st) {
  // A folder that cannot be opened gives the same empty answer as one without a match.
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return {};
  while (const dirent* entry = ::readdir(dir.get())) {
    if (!is_state_file_name(entry->d_name)) continue;
    std::string name = folder + "/" + entry->d_name;
    struct stat other;
    if (::stat(name.c_str(), &other) == 0 && same_file(st, other)) return name;
  }
  return {};
}

}  // namespace

Outcome off_the_states(const std::string& path, const std::vector<std::string>& read) {
  // The names come first because they need no existing file: a dangling link to "w1 3hr" is
  // refused here, while the stat below would fail on it.
  for (const std::string& name : chain_of_links(path)) {
    if (is_state_file_name(file_name_of(name))) {
      return Outcome::failed(name == path ? "its name is a state file's; nothing was written"
                                          : "it leads to the state file " + name + "; nothing was written");
    }
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};  // it will be created
  for (const std::string& input : read) {
    struct stat other;
    if (::stat(input.c_str(), &other) == 0 && same_file(st, other)) {
      return Outcome::failed("it is the file " + input + " that this command reads; nothing was written");
    }
  }
  // With a link count of 1 the file has no second name, so the folder is not searched.
  if (S_ISREG(st.st_mode) && st.st_nlink > 1) {
    char resolved[PATH_MAX];
    // Resolved first, so that the folder searched is the one where the file itself lies, not the
    // one that holds a symbolic link to it.
    if (::realpath(path.c_str(), resolved) != nullptr) {
      const std::string linked = state_file_linked(folder_of(resolved), st);
      if (!linked.empty()) {
        return Outcome::failed("it is the state file " + linked + " under another name; nothing was written");
      }
    }
  }
  return {};
}

void guard_output(const char* what, const std::string& path, const std::vector<std::string>& read, int status) {
  if (path.empty()) return;
  const Outcome off = off_the_states(path, read);
  if (!off.done()) throw failure(status, std::string("cannot write the ") + what + " " + path + ": " + off.reason());
}

}  // namespace regrid2x
