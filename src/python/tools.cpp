/*
 * Runs the check and the diff in the calling process and returns their JSON objects. Both entry
 * points look for absent state files before starting the real work, so a missing one is thrown as
 * missing_file. check_object looks names up relative to an open folder descriptor, diff_object
 * relative to the current directory.
 */
#include "python/tools.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <utility>

#include "base/fail.h"
#include "base/folder.h"
#include "base/posix.h"
#include "check/run.h"
#include "diff/json/json.h"
#include "diff/options.h"
#include "diff/result/state.h"
#include "diff/run.h"
#include "python/scopes.h"
#include "python/statefile.h"
#include "report/failure.h"

namespace regrid2x::python {
namespace {

// The folder open for names, closed at the end.
class OpenFolder {
 public:
  explicit OpenFolder(const std::string& path) : fd_(open_retrying(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    // A throw here leaves the object unconstructed, so the destructor never closes a negative
    // descriptor.
    if (fd_ < 0) throw missing_file(path, errno);
  }
  ~OpenFolder() { (void)close_once(fd_); }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The shortest text that reads back as v, for a message.
std::string number_text(double v) {
  // The longest shortest form of a double has 24 characters, as in -1.7976931348623157e+308, so
  // to_chars cannot run out of room.
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// A missing_file for the first of the files that is not in the folder.
void refuse_missing(int folder, const std::string& described, const std::array<std::string, 3>& names) {
  for (const std::string& name : names) {
    struct stat st;
    // Flag 0 follows symbolic links, so a dangling link counts as missing. Errors other than
    // ENOENT are passed over here.
    if (::fstatat(folder, name.c_str(), &st, 0) != 0 && errno == ENOENT) {
      std::string path = described;
      if (!path.empty()) path += '/';
      path += name;
      throw missing_file(path);
    }
  }
}

}  // namespace

json check_object(const std::string& folder, const Digits& digits) {
  const ProgramNamed check("regrid2x-check");
  const std::string described = describe_file(folder);
  // Declared before the NamesFolder that borrows its descriptor, and so closed after that object
  // is gone.
  const OpenFolder opened(folder);
  refuse_missing(opened.fd(), folder, file_names(digits, false));
  const NamesFolder here(opened.fd(), described);
  return check::check_object_of(digits);
}

json diff_object(const std::string& a, const std::string& b, double abs, double rel) {
  const ProgramNamed diff("regrid2x-diff");
  // With abs = -1 the message ends "0 or more, not -1"; abs is tested first, so it is the one
  // named when both are bad.
  for (const auto& [v, name] : {std::pair{abs, "abs"}, std::pair{rel, "rel"}}) {
    if (!diff::is_tolerance(v)) {
      throw usage_failure(std::string(name) + "= is a tolerance: a finite number, 0 or more, not " + number_text(v));
    }
  }
  diff::DiffOptions options;
  options.json = true;
  options.abs = abs;
  options.rel = rel;
  options.a = a;
  options.b = b;
  // Where state_paths returns false, nothing is looked up here and the name goes on to
  // compare_asked as given.
  for (const std::string& f_path : {a, b}) {
    std::array<std::string, 3> paths;
    bool fine = false;
    std::string why;
    if (diff::state_paths(f_path, paths, fine, why)) refuse_missing(AT_FDCWD, "", paths);
  }
  const diff::ComparedStates compared = diff::compare_asked(options, false);
  return diff::diff_object(compared.result, diff::verdict_status(compared.result), "");
}

}  // namespace regrid2x::python
