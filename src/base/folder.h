// The folder that a thread opens its relative names in: the current
// directory, unless a NamesFolder names another while it lives.  The
// Python package checks a state in a folder this way, for the current
// directory is the process's, shared by the interpreter's threads.
#pragma once

#include <string>

namespace regrid2x {

// The folder's descriptor for this thread's relative names: AT_FDCWD, or
// that of a NamesFolder.
int names_folder();

// The path a relative name is described by in diagnostics: the current
// directory's (empty), or that of a NamesFolder.
const std::string& names_folder_path();

class NamesFolder {
 public:
  // fd is the folder open (O_PATH | O_DIRECTORY will do), owned by the
  // caller; path is how diagnostics name it, absolute.
  NamesFolder(int fd, std::string path);
  ~NamesFolder();
  NamesFolder(const NamesFolder&) = delete;
  NamesFolder& operator=(const NamesFolder&) = delete;

 private:
  int before_fd_;
  std::string before_path_;
};

}  // namespace regrid2x
