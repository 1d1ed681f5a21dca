#include "check/output/outputfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "base/posix.h"

namespace regrid2x::check {
namespace {

// The signals whose default action ends the program, and which it can
// catch: the temporary in hand is removed first.
constexpr int ending_signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2};

// The temporary being written, for the handler and for exit.
std::atomic<const char*> pending{nullptr};

void remove_pending() {
  if (const char* t = pending.exchange(nullptr)) ::unlink(t);
}

extern "C" void on_ending_signal(int sig) {
  remove_pending();
  std::signal(sig, SIG_DFL);
  std::raise(sig);  // ends as the signal would have, once the handler returns
}

void remove_pending_at_exit() { remove_pending(); }

// Once, before the first temporary: a signal left ignored (nohup) stays so.
void watch_for_endings() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  std::atexit(remove_pending_at_exit);
  for (const int sig : ending_signals) {
    struct sigaction now;
    if (::sigaction(sig, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = on_ending_signal;
    sigemptyset(&handler.sa_mask);
    ::sigaction(sig, &handler, nullptr);
  }
}

// Blocks the ending signals while a temporary is moved into place, so that
// the handler never removes a name that the rename has just taken.
class EndingsHeld {
 public:
  EndingsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : ending_signals) sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, &before_);
  }
  ~EndingsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  EndingsHeld(const EndingsHeld&) = delete;
  EndingsHeld& operator=(const EndingsHeld&) = delete;

 private:
  sigset_t before_;
};

mode_t umask_now() {
  const mode_t m = ::umask(0);
  ::umask(m);
  return m;
}

// A name's longest length in a folder (NAME_MAX on every Linux file system).
constexpr std::size_t longest_name = 255;

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) {
  constexpr int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  // What the name holds, as it is: a symbolic link not followed, a missing
  // file not created.
  int fd = open_retrying(path.c_str(), flags | O_NOFOLLOW);
  if (fd < 0 && errno == ENOENT) {
    open_temporary();
    return;
  }
  // A symbolic link: written through, in place.
  const bool link = fd < 0 && errno == ELOOP;
  if (link) fd = open_retrying(path.c_str(), flags | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) {
    opened_ = Outcome::failed(std::strerror(errno));
    return;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    opened_ = Outcome::failed(std::strerror(errno));
    ::close(fd);
    return;
  }
  if (!link && S_ISREG(st.st_mode) && st.st_nlink == 1) {
    old_ = st;
    const int refused = open_temporary();
    // A folder that takes no new name still lets a writable file be
    // written in place, as it always could.
    if (refused == EACCES || refused == EPERM) {
      opened_ = Outcome();
      old_.reset();
    } else {
      ::close(fd);
      return;
    }
  }
  // Writes block again, as a file's do, once the open has not waited.
  if ((S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) || !make_blocking(fd)) {
    opened_ = Outcome::failed(std::strerror(errno));
    ::close(fd);
    return;
  }
  fd_ = fd;
}

int OutputFile::open_temporary() {
  const std::size_t slash = path_.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  const std::string name = path_.substr(slash == std::string::npos ? 0 : slash + 1);
  if (name.empty()) {
    opened_ = Outcome::failed(std::strerror(EISDIR));
    return EISDIR;
  }
  // ".NAME.XXXXXX", the name cut where it would be too long for a folder.
  std::string t = folder + "." + name.substr(0, longest_name - 8) + ".XXXXXX";
  watch_for_endings();
  const int fd = ::mkostemp(t.data(), O_CLOEXEC);
  if (fd < 0) {
    const int refused = errno;
    opened_ = Outcome::failed(std::strerror(refused));
    return refused;
  }
  temporary_ = std::move(t);
  pending.store(temporary_.c_str());
  fd_ = fd;
  return 0;
}

void OutputFile::discard_temporary() {
  if (temporary_.empty()) return;
  pending.store(nullptr);
  ::unlink(temporary_.c_str());
  temporary_.clear();
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  discard_temporary();
}

Outcome OutputFile::write(const void* bytes, std::size_t n) {
  if (!written_.done()) return written_;
  const WholeWrite w = write_whole(fd_, bytes, n);
  if (w.error != 0) written_ = Outcome::failed(std::strerror(w.error));
  return written_;
}

Outcome OutputFile::finish() {
  Outcome problem = written_;
  if (!temporary_.empty()) {
    // The old file's mode and, where the system lets it, its owner; the
    // mode last, as a change of owner clears set-user-ID.
    if (old_) (void)::fchown(fd_, old_->st_uid, old_->st_gid);
    const mode_t mode = old_ ? old_->st_mode & 07777 : 0666 & ~umask_now();
    if (::fchmod(fd_, mode) != 0 && problem.done()) problem = Outcome::failed(std::strerror(errno));
  }
  if (::close(fd_) != 0 && problem.done()) problem = Outcome::failed(std::strerror(errno));
  fd_ = -1;
  if (temporary_.empty() || !problem.done()) {
    discard_temporary();
    return problem;
  }
  const EndingsHeld held;
  // The name still holds what the open found: nothing, or the same file.
  struct stat now;
  const bool found = ::lstat(path_.c_str(), &now) == 0;
  const bool same = old_ ? found && S_ISREG(now.st_mode) && now.st_dev == old_->st_dev && now.st_ino == old_->st_ino
                         : !found && errno == ENOENT;
  if (!same) {
    problem = Outcome::failed("it was replaced while it was written");
  } else if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    problem = Outcome::failed(std::strerror(errno));
  } else {
    pending.store(nullptr);
    temporary_.clear();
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

}  // namespace regrid2x::check
