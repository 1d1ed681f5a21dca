#include "io/files/nameguard.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "base/fail.h"
#include "base/posix.h"

namespace regrid2x {
namespace {

// The file that opening a name for writing will write: an existing file by
// its status (name empty); one still to be created by the status of its
// folder and its name there.
struct FileToWrite {
  struct stat at;
  std::string name;
  bool operator==(const FileToWrite& other) const { return same_file(at, other.at) && name == other.name; }
};

// A name that is missing, or a symbolic link whose chain ends at a missing
// name, is created by the open where that chain ends.  Also nullopt for
// what no open will write as a regular file: a FIFO or a device, a chain
// that loops, a folder that does not exist (the open fails on its own).
std::optional<FileToWrite> file_to_write(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    return FileToWrite{st, ""};
  }
  if (errno != ENOENT) return std::nullopt;
  const std::optional<std::string> path = where_links_end(name);
  if (!path) return std::nullopt;
  const std::size_t slash = path->rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path->substr(0, slash);
  if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
  return FileToWrite{st, path->substr(slash == std::string::npos ? 0 : slash + 1)};
}

}  // namespace

std::vector<std::string> chain_of_links(const std::string& name) {
  std::vector<std::string> chain{name};
  for (int links = 0; links < 40; ++links) {  // the system's own limit on a chain
    const std::string& at = chain.back();
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(at.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) break;
    std::string next(target, static_cast<std::size_t>(n));
    // A relative target is taken from the folder that holds the link.
    const std::size_t slash = at.rfind('/');
    if (next.front() != '/' && slash != std::string::npos) next.insert(0, at, 0, slash + 1);
    chain.push_back(std::move(next));
  }
  return chain;
}

std::optional<std::string> where_links_end(const std::string& name) {
  // The chain's last name: missing, or a file that exists, or a link whose
  // chain loops or cannot be read on.
  std::string last = chain_of_links(name).back();
  struct stat st;
  if (::lstat(last.c_str(), &st) != 0 && errno == ENOENT) return last;
  return std::nullopt;
}

bool writes_one_file(const std::string& a, const std::string& b) {
  const std::optional<FileToWrite> first = file_to_write(a);
  return first && first == file_to_write(b);
}

const NameField* same_file_among(const std::string& path, std::initializer_list<const NameField*> names) {
  struct stat target;
  if (::stat(path.c_str(), &target) != 0) return nullptr;  // missing: it will be created
  for (const NameField* n : names) {
    struct stat st;
    if (::stat(n->filename().c_str(), &st) == 0 && same_file(st, target)) {
      return n;
    }
  }
  return nullptr;
}

constexpr const char* nothing_written = " under another name; no fine file was written";

void refuse_inputs_as_outputs(const NameField& INIT_F, const NameField& INIT_U, const NameField& INIT_W,
                              const NameField& DNAME, const NameField& UNAME, const NameField& WNAME) {
  for (const NameField* f : {&DNAME, &UNAME, &WNAME}) {
    const std::string fine = f->filename();
    if (const NameField* coarse = same_file_among(fine, {&INIT_F, &INIT_U, &INIT_W})) {
      fail(Error::OpenFailure, fine_unit, describe_file(fine),
           "it is the coarse file " + describe_file(coarse->filename()) + nothing_written);
    }
  }
}

void refuse_one_file_for_two_fine_names(const NameField& DNAME, const NameField& UNAME, const NameField& WNAME) {
  const NameField* const fine[] = {&DNAME, &UNAME, &WNAME};
  std::optional<FileToWrite> written[3];
  for (std::size_t n = 0; n < 3; ++n) {
    const std::string name = fine[n]->filename();
    written[n] = file_to_write(name);
    for (std::size_t earlier = 0; earlier < n; ++earlier) {
      if (written[n] && written[n] == written[earlier]) {
        fail(Error::OpenFailure, fine_unit, describe_file(name),
             "it is the fine file " + describe_file(fine[earlier]->filename()) + nothing_written);
      }
    }
  }
}

}  // namespace regrid2x
