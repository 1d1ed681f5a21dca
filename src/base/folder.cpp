/*
 * Keeps each thread's folder for relative names as a descriptor and a path, which NamesFolder
 * swaps together and puts back, so nested ones must end in reverse order.
 */
#include "base/folder.h"

#include <fcntl.h>

#include <utility>

namespace regrid2x {
namespace {

thread_local int folder_fd = AT_FDCWD;
thread_local std::string folder_path;

}  // namespace

int names_folder() { return folder_fd; }

const std::string& names_folder_path() { return folder_path; }

NamesFolder::NamesFolder(int fd, std::string path) : before_fd_(folder_fd), before_path_(std::move(folder_path)) {
  folder_fd = fd;
  folder_path = std::move(path);
}

NamesFolder::~NamesFolder() {
  folder_fd = before_fd_;
  folder_path = std::move(before_path_);
}

}  // namespace regrid2x
