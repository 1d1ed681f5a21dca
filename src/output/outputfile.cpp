#include "output/outputfile.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "base/posix.h"
#include "io/files/nameguard.h"
#include "output/endingsignals.h"

namespace regrid2x {
namespace {

mode_t umask_now() {
  const mode_t m = ::umask(0);
  ::umask(m);
  return m;
}

// A name's longest length in a folder (NAME_MAX on every Linux file system).
constexpr std::size_t longest_name = 255;

// The folder part of a path ("" for the current folder) and the last part.
void split(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  name = path.substr(slash == std::string::npos ? 0 : slash + 1);
}

std::string folder_or_here(const std::string& folder) { return folder.empty() ? "." : folder; }

// Six characters of a temporary's name, from 62 letters and digits.
std::string random_suffix() {
  static std::mt19937_64 generator{std::random_device{}()};
  static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string s(6, ' ');
  for (char& c : s) c = letters[generator() % (sizeof letters - 1)];
  return s;
}

// Refusals of a new name beside the old file, or of the rename over it,
// after which an old file that may be written is written in place.
bool no_temporary_here(int err) { return err == EACCES || err == EPERM || err == ENOSPC || err == EDQUOT; }
bool rename_refused(int err) { return err == EPERM || err == EACCES || err == EBUSY || err == EXDEV; }

// A symbolic link in a sticky folder that is not the user's own: the
// kernel guards it, and it is written through, never renamed over.
bool foreign_link_in_sticky_folder(const std::string& path) {
  struct stat link, folder;
  std::string folder_name, name;
  split(path, folder_name, name);
  return ::lstat(path.c_str(), &link) == 0 && link.st_uid != ::geteuid() &&
         ::stat(folder_or_here(folder_name).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0;
}

// What a name holds that a rename cannot replace, in words; none for a
// regular file.
const char* unreplaceable_kind(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a FIFO, which a rename cannot replace";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, which a rename cannot replace";
  if (S_ISSOCK(mode)) return "it is a socket, which a rename cannot replace";
  return nullptr;
}

// Whether the program may act on another user's file as its owner
// (CAP_FOWNER): in a sticky folder, rename or remove it.
bool acts_as_owner() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

// Why a rename cannot replace the file name in the folder dir, which the
// open found to be a regular file, st; none where it can.  A file mounted
// over its name lies on another mount than its folder (st_dev does not
// tell a bind mount on the same file system); in a sticky folder, only the
// file's owner, the folder's or a holder of CAP_FOWNER may rename over it.
const char* rename_refusal(int dir, const std::string& name, const struct stat& st) {
  struct statx file {
  }, folder{};
  if (::statx(dir, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &file) == 0 &&
      ::statx(dir, "", AT_EMPTY_PATH, STATX_MNT_ID, &folder) == 0) {
    const bool mount_root = (file.stx_attributes_mask & file.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    const bool other_mount =
        (file.stx_mask & folder.stx_mask & STATX_MNT_ID) != 0 && file.stx_mnt_id != folder.stx_mnt_id;
    if (mount_root || other_mount) return "it is mounted over its name, which a rename cannot replace";
  }
  struct stat folder_st;
  const uid_t me = ::geteuid();
  if (::fstat(dir, &folder_st) == 0 && (folder_st.st_mode & S_ISVTX) != 0 && st.st_uid != me &&
      folder_st.st_uid != me && !acts_as_owner()) {
    return "it is another user's file in a sticky folder of another user, which a rename cannot replace";
  }
  return nullptr;
}

}  // namespace

OutputFile::OutputFile(const std::string& path, Placement placement) : path_(path), placement_(placement) {
  constexpr int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const bool renamed = placement_ != Placement::InPlaceWhereNeeded;
  struct stat st;
  if (placement_ == Placement::NewName && ::lstat(path.c_str(), &st) == 0) {
    name_taken_ = true;
    opened_ = Outcome::failed("it exists");
    return;
  }
  // A name that a rename cannot replace, as it is decided before anything
  // is written (a FIFO is not even opened).
  if (renamed && ::stat(path.c_str(), &st) == 0) {
    if (const char* kind = unreplaceable_kind(st.st_mode)) {
      opened_ = Outcome::failed(kind);
      return;
    }
  }
  // What the name holds, as it is: a symbolic link not followed, a missing
  // file not created.
  int fd = open_retrying(path.c_str(), flags | O_NOFOLLOW);
  if (fd < 0 && errno == ENOENT) {
    std::string folder, name;
    split(path, folder, name);
    if (const int refused = open_temporary(folder, name); refused != 0) {
      opened_ = Outcome::failed(std::strerror(refused));
    }
    return;
  }
  // A symbolic link: followed by the open, as the kernel allows.
  const bool link = fd < 0 && errno == ELOOP;
  if (link) fd = open_retrying(path.c_str(), flags | (renamed ? 0 : O_CREAT), 0666);
  if (fd < 0 && link && renamed && errno == ENOENT) {
    open_where_link_leads();
    return;
  }
  if (fd < 0) {
    opened_ = Outcome::failed(std::strerror(errno));
    return;
  }
  open_existing(fd, link);
}

void OutputFile::open_where_link_leads() {
  const std::optional<std::string> at = where_links_end(path_);
  if (!at) {
    opened_ = Outcome::failed(std::strerror(ELOOP));
    return;
  }
  std::string folder, name;
  split(*at, folder, name);
  if (const int refused = open_temporary(folder, name); refused != 0) opened_ = Outcome::failed(std::strerror(refused));
}

void OutputFile::open_existing(int fd, bool through_link) {
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    opened_ = Outcome::failed(std::strerror(errno));
    (void)close_once(fd);
    return;
  }
  const bool renamed = placement_ != Placement::InPlaceWhereNeeded;
  if (renamed && !S_ISREG(st.st_mode)) {
    const char* kind = unreplaceable_kind(st.st_mode);
    opened_ = Outcome::failed(kind != nullptr ? kind : "it is no regular file");
    (void)close_once(fd);
    return;
  }
  if (renamed || (S_ISREG(st.st_mode) && st.st_nlink == 1 && !(through_link && foreign_link_in_sticky_folder(path_)))) {
    // The folder and name of the file the open found: for a link, where it
    // leads, if that name still holds the same file.
    std::string folder, name;
    bool found = true;
    if (through_link) {
      const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path_.c_str(), nullptr), &std::free);
      struct stat there;
      found = real && ::stat(real.get(), &there) == 0 && same_file(there, st);
      if (found) split(real.get(), folder, name);
    } else {
      split(path_, folder, name);
    }
    if (found) {
      old_ = st;
      const int refused = open_temporary(folder, name);
      const char* unreplaceable = refused == 0 && renamed ? rename_refusal(dir_, name_, st) : nullptr;
      if (unreplaceable != nullptr) {
        opened_ = Outcome::failed(unreplaceable);
        (void)close_once(fd_);
        fd_ = -1;
        (void)close_once(fd);
        discard_temporary();
        return;
      }
      if (refused == 0) {
        target_ = fd;  // kept for a rename that may be refused
        return;
      }
      old_.reset();
      if (renamed || !no_temporary_here(refused)) {
        opened_ = Outcome::failed(std::strerror(refused));
        (void)close_once(fd);
        return;
      }
    }
  }
  // In place.  Writes block again, as a file's do, once the open has not
  // waited.
  if ((S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) || !make_blocking(fd)) {
    opened_ = Outcome::failed(std::strerror(errno));
    (void)close_once(fd);
    return;
  }
  fd_ = fd;
}

int OutputFile::open_temporary(const std::string& folder, const std::string& name) {
  if (name.empty()) return EISDIR;
  // Read access lets the folder be synced after a new name; a folder that
  // may only be searched and written is held without it.
  const std::string where = folder_or_here(folder);
  int dir = open_retrying(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 && errno == EACCES) dir = open_retrying(where.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return errno;
  if (::fstat(dir, &dir_at_) != 0) {
    const int err = errno;
    (void)close_once(dir);
    return err;
  }
  watch_the_ending_signals();
  // ".NAME.XXXXXX", the name cut where it would be too long for a folder.
  std::string stem = ".";
  stem.append(name, 0, longest_name - 8);
  stem += '.';
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string t = stem + random_suffix();
    // No ending between the name's creation and the handler's knowing it.
    const EndingSignalsHeld held;
    const int fd = openat_retrying(dir, t.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd >= 0) {
      dir_ = dir;
      folder_ = where;
      name_ = name;
      temporary_ = std::move(t);
      ending_slot_ = remove_at_the_end(dir_, temporary_.c_str());
      fd_ = fd;
      return 0;
    }
    if (errno != EEXIST) break;
  }
  const int err = errno;
  (void)close_once(dir);
  return err;
}

void OutputFile::discard_temporary() {
  if (!temporary_.empty()) {
    // No ending between the handler's forgetting the name and its removal.
    const EndingSignalsHeld held;
    forget_the_temporary(ending_slot_);
    ::unlinkat(dir_, temporary_.c_str(), 0);
    temporary_.clear();
  }
  // A placed file keeps its folder, to be taken back.
  if (dir_ >= 0 && !placed_) {
    (void)close_once(dir_);
    dir_ = -1;
  }
  if (target_ >= 0) (void)close_once(target_);
  target_ = -1;
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) (void)close_once(fd_);
  discard_temporary();
  if (dir_ >= 0) (void)close_once(dir_);
}

bool OutputFile::take_back() {
  struct stat now;
  if (!placed_ || !made_ || ::fstatat(dir_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !same_file(now, *made_)) {
    return false;
  }
  if (!exchanged_) {
    // A new name is removed again; an old file that a plain rename
    // replaced is gone, and cannot be had back.
    return !old_ && ::unlinkat(dir_, name_.c_str(), 0) == 0;
  }
  // The old file back under its name, the new one under the temporary's
  // name, removed with it.
  const EndingSignalsHeld held;
  if (::renameat2(dir_, temporary_.c_str(), dir_, name_.c_str(), RENAME_EXCHANGE) != 0) {
    // The old file stays under the temporary's name, for the user to have
    // back by hand.
    forget_the_temporary(ending_slot_);
    old_kept_as_ = temporary_;
    temporary_.clear();
    return false;
  }
  exchanged_ = false;
  placed_ = false;
  discard_temporary();
  return true;
}

Outcome OutputFile::write(const void* bytes, std::size_t n) {
  if (!written_.done()) return written_;
  const WholeWrite w = write_whole(fd_, bytes, n);
  if (w.error != 0) written_ = Outcome::failed(std::strerror(w.error));
  return written_;
}

Outcome OutputFile::write_in_place_after_all() {
  const int from = openat_retrying(dir_, temporary_.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return Outcome::failed(std::strerror(errno));
  Outcome problem;
  if (::ftruncate(target_, 0) != 0 || !make_blocking(target_)) problem = Outcome::failed(std::strerror(errno));
  std::vector<char> block(std::size_t{1} << 20);
  while (problem.done()) {
    const ssize_t n = read_retrying(from, block.data(), block.size());
    if (n < 0) problem = Outcome::failed(std::strerror(errno));
    if (n <= 0) break;
    const WholeWrite w = write_whole(target_, block.data(), static_cast<std::size_t>(n));
    if (w.error != 0) problem = Outcome::failed(std::strerror(w.error));
  }
  (void)close_once(from);
  const int target = target_;
  target_ = -1;
  if (!close_once(target) && problem.done()) problem = Outcome::failed(std::strerror(errno));
  return problem;
}

Outcome OutputFile::finish() {
  if (Outcome completed = complete(); !completed.done()) return completed;
  return put_in_place();
}

Outcome OutputFile::complete() {
  Outcome problem = written_;
  if (!temporary_.empty()) {
    // The old file's owner and group where the system lets it (else its
    // group alone), then its mode, as a change of owner clears set-user-ID;
    // then the bytes to disk, so that after a crash the name holds the old
    // file or the whole new one.
    if (old_ && ::fchown(fd_, old_->st_uid, old_->st_gid) != 0) {
      (void)::fchown(fd_, static_cast<uid_t>(-1), old_->st_gid);
    }
    const mode_t mode = old_ ? old_->st_mode & 07777 : 0666 & ~umask_now();
    if (::fchmod(fd_, mode) != 0 && problem.done()) problem = Outcome::failed(std::strerror(errno));
    if (problem.done() && ::fsync(fd_) != 0) problem = Outcome::failed(std::strerror(errno));
    struct stat made;
    if (problem.done() && ::fstat(fd_, &made) == 0) made_ = made;
  }
  if (!close_once(fd_) && problem.done()) problem = Outcome::failed(std::strerror(errno));
  fd_ = -1;
  if (temporary_.empty() || !problem.done()) discard_temporary();
  return problem;
}

namespace {

// A new name that no file may take meanwhile: EEXIST when one did.  Where
// the file system knows no such rename, the check before it stands alone.
int rename_to_new_name(int dir, const char* from, const char* to) {
  if (::renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  return ::renameat(dir, from, dir, to) == 0 ? 0 : errno;
}

// The new file into the old one's name and the old one into the
// temporary's, in one step that can be undone: 0 or the errno of the
// refusal.  Where the file system knows no exchange, a plain rename
// replaces the old file for good.
int exchange_with_old(int dir, const char* temporary, const char* name, bool& exchanged) {
  exchanged = ::renameat2(dir, temporary, dir, name, RENAME_EXCHANGE) == 0;
  if (exchanged) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  return ::renameat(dir, temporary, dir, name) == 0 ? 0 : errno;
}

}  // namespace

int OutputFile::rename_into_place() {
  if (!old_) return rename_to_new_name(dir_, temporary_.c_str(), name_.c_str());
  if (placement_ == Placement::AlwaysRenamed)
    return exchange_with_old(dir_, temporary_.c_str(), name_.c_str(), exchanged_);
  return ::renameat(dir_, temporary_.c_str(), dir_, name_.c_str()) == 0 ? 0 : errno;
}

Outcome OutputFile::put_in_place() {
  if (temporary_.empty()) return {};  // written in place, or discarded
  Outcome problem;
  const EndingSignalsHeld held;
  struct stat folder_now, now;
  const bool found = ::fstatat(dir_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
  const int found_errno = errno;
  if (::stat(folder_.c_str(), &folder_now) != 0 || !same_file(folder_now, dir_at_)) {
    problem = Outcome::failed("the folder was moved while it was written");
  } else if (!old_ && (found || found_errno != ENOENT)) {
    // The new name was taken meanwhile.
    name_taken_ = true;
    problem = Outcome::failed("it was replaced while it was written");
  } else if (old_ && !(found && S_ISREG(now.st_mode) && same_file(now, *old_))) {
    // The name no longer holds what the open found.
    problem = Outcome::failed("it was replaced while it was written");
  } else if (const int refused = rename_into_place(); refused != 0) {
    if (refused == EEXIST) {
      name_taken_ = true;
      problem = Outcome::failed("it was replaced while it was written");
    } else if (old_ && target_ >= 0 && rename_refused(refused) && placement_ == Placement::InPlaceWhereNeeded) {
      problem = write_in_place_after_all();
    } else {
      problem = Outcome::failed(std::strerror(refused));
    }
  } else if (exchanged_) {
    // The temporary's name holds the old file, removed with the
    // temporary unless take_back puts it back.
    placed_ = true;
    if (target_ >= 0) (void)close_once(target_);
    target_ = -1;
    return problem;
  } else {
    forget_the_temporary(ending_slot_);
    placed_ = true;
    temporary_.clear();
    // The new name to disk too; a folder held without read access cannot
    // be synced, and the file itself already is.
    if (!old_) (void)::fsync(dir_);
  }
  discard_temporary();
  return problem;
}

Outcome write_output(const std::string& path, const void* bytes, std::size_t n) {
  OutputFile out(path);
  if (!out.opened().done()) return out.opened();
  if (Outcome w = out.write(bytes, n); !w.done()) return w;
  return out.finish();
}

std::string file_name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace regrid2x
