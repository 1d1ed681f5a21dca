/*
 * Keeps a private folder inside the states' folder, where fine files are written before they are
 * put in place together. The constructor links the coarse files into it and records a failure in
 * made_; put_in_place passes on the fine files found there, and the destructor removes what is
 * left. Names are also registered through remove_at_the_end, and their slots are given up only
 * after the destructor has unlinked them.
 */
#include "job/privatefolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "base/posix.h"
#include "base/stateid.h"
#include "driver/steps.h"
#include "output/endingsignals.h"
#include "output/placetogether.h"

namespace regrid2x::job {

PrivateFolder::PrivateFolder(const std::string& folder, const FolderState& s, bool netcdf) : folder_(folder) {
  const StateNames coarse = name_state(StateId{s.digits});
  const StateNames fine = name_state(StateId{s.digits, Grid::Fine});
  for (const NameField* n : {&coarse.F, &coarse.U, &coarse.W}) coarse_.push_back(n->filename());
  for (const NameField* n : {&fine.F, &fine.U, &fine.W}) fine_.push_back(n->filename());
  if (netcdf) fine_.push_back(s.id() + ".nc");
  // Reads errno, so it must follow the failing call before another call can change it.
  const auto failed = [this](const std::string& what) { made_ = Outcome::failed(what + ": " + std::strerror(errno)); };
  folder_fd_ = open_retrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0) {
    failed("cannot open the folder " + folder);
    return;
  }
  // Needs folder_fd_ open and both name lists filled, since the removal goes by those names.
  remove_left_behind(s.id());
  watch_the_ending_signals();
  std::string tmpl = folder + "/" + std::string(private_folder_prefix) + s.id() + ".XXXXXX";
  {
    const EndingSignalsHeld held;  // made and marked for removal at once
    if (::mkdtemp(tmpl.data()) == nullptr) {
      failed("cannot make a private folder in " + folder);
      return;
    }
    path_ = tmpl;
    // The + 1 skips the slash: run 7/.regrid2x-job.001.AbC123 gives .regrid2x-job.001.AbC123.
    name_ = path_.substr(folder.size() + 1);
    slots_.push_back(remove_at_the_end(folder_fd_, name_.c_str(), AT_REMOVEDIR));
  }
  fd_ = open_retrying(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    failed("cannot open the private folder " + path_);
    return;
  }
  // Registered before the files exist, so that there is no moment when one is there without a
  // slot.
  for (const std::vector<std::string>* names : {&coarse_, &fine_}) {
    for (const std::string& n : *names) slots_.push_back(remove_at_the_end(fd_, n.c_str()));
  }
  for (const std::string& n : coarse_) {
    // A link's target is resolved from the folder the link lies in, so ../ reaches the states'
    // folder whatever the working directory is.
    if (::symlinkat(("../" + n).c_str(), fd_, n.c_str()) != 0) {
      failed("cannot link " + n + " in " + path_);
      return;
    }
  }
}

void PrivateFolder::remove_names(int dir) const {
  for (const std::vector<std::string>* names : {&coarse_, &fine_}) {
    // Removes a coarse link itself, never the file it points to; a name that is not there is
    // passed over.
    for (const std::string& n : *names) (void)::unlinkat(dir, n.c_str(), 0);
  }
}

void PrivateFolder::remove_left_behind(const std::string& id) const {
  // Only a job killed by a signal no program can catch leaves one; this
  // job holds the state's lock, so no other job uses it.
  const std::string start = std::string(private_folder_prefix) + id + ".";
  // closedir also closes the descriptor given to fdopendir, so a duplicate is handed over and
  // folder_fd_ stays open.
  const int fd = ::dup(folder_fd_);
  DIR* const dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (dir == nullptr) {
    if (fd >= 0) (void)close_once(fd);
    return;
  }
  // Gathered first and removed afterwards, so the folder does not change while it is being read.
  std::vector<std::string> left;
  while (const dirent* e = ::readdir(dir)) {
    if (std::string_view(e->d_name).starts_with(start)) left.emplace_back(e->d_name);
  }
  ::closedir(dir);
  for (const std::string& name : left) {
    // A symbolic link or plain file with such a name fails to open here and is skipped, so nothing
    // is removed through it.
    const int inside = ::openat(folder_fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inside < 0) continue;
    remove_names(inside);
    (void)close_once(inside);
    (void)::unlinkat(folder_fd_, name.c_str(), AT_REMOVEDIR);
  }
}

PrivateFolder::~PrivateFolder() {
  if (fd_ >= 0) {
    remove_names(fd_);
    (void)close_once(fd_);
  }
  // The folder must be emptied before this can succeed, and folder_fd_ is closed last because this
  // call goes through it.
  if (!name_.empty()) (void)::unlinkat(folder_fd_, name_.c_str(), AT_REMOVEDIR);
  for (const int slot : slots_) forget_the_temporary(slot);
  if (folder_fd_ >= 0) (void)close_once(folder_fd_);
}

std::string PrivateFolder::as_the_states(std::string text) const {
  const std::string own = "/" + name_;
  // With no name_, own would be a lone slash and every slash would go. Otherwise /run
  // 7/.regrid2x-job.002.AbC123/u  2 becomes /run 7/u  2.
  for (std::size_t at; !name_.empty() && (at = text.find(own)) != std::string::npos;) text.erase(at, own.size());
  return text;
}

Outcome PrivateFolder::put_in_place() {
  std::vector<std::string> made;
  for (const std::string& n : fine_) {
    struct stat st;
    // Only names that exist are passed on; a link counts as itself, whether or not its target
    // exists.
    if (::fstatat(fd_, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) made.push_back(n);
  }
  return place_together(fd_, folder_fd_, made);
}

}  // namespace regrid2x::job
