/*
 * Wraps system calls so that a signal does not pass for a failure. The opens and read_retrying ask
 * break_off_if_asked after each EINTR, so they may leave by throwing Interrupted; the other loops
 * simply try again. Failures come back as return values for the caller to handle.
 */
#include "base/posix.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "base/interrupt.h"

namespace regrid2x {

int open_retrying(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR && (break_off_if_asked(true), true));
  return fd;
}

int openat_retrying(int dir, const char* name, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::openat(dir, name, flags, mode);
  } while (fd < 0 && errno == EINTR && (break_off_if_asked(true), true));
  return fd;
}

FileVersion version_of(const struct stat& st) {
  // Seconds and nanoseconds join in one number: 2 s and 5 ns give 2000000005.
  return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
          static_cast<unsigned long long>(st.st_size),
          static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec,
          static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

bool close_once(int fd) { return fd < 0 || ::close(fd) == 0 || errno == EINTR; }

ssize_t read_retrying(int fd, void* into, std::size_t n) {
  ssize_t r;
  do {
    r = ::read(fd, into, n);
  } while (r < 0 && errno == EINTR && (break_off_if_asked(true), true));
  return r;
}

bool flock_retrying(int fd, int operation) {
  int r;
  do {
    r = ::flock(fd, operation);
  } while (r < 0 && errno == EINTR);
  return r == 0;
}

pid_t waitpid_retrying(pid_t child, int* status) {
  pid_t r;
  do {
    r = ::waitpid(child, status, 0);
  } while (r < 0 && errno == EINTR);
  return r;
}

pid_t waitpid_if_ended(pid_t child, int* status) {
  pid_t r;
  do {
    r = ::waitpid(child, status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  return r;
}

ssize_t pread_retrying(int fd, void* into, std::size_t n, off_t at) {
  ssize_t r;
  do {
    r = ::pread(fd, into, n, at);
  } while (r < 0 && errno == EINTR);
  return r;
}

WholeWrite write_whole(int fd, const void* bytes, std::size_t n) {
  const char* p = static_cast<const char*>(bytes);
  WholeWrite w;
  while (w.written < n) {
    const ssize_t taken = ::write(fd, p + w.written, n - w.written);
    // Nothing was taken, so the same range is offered again. After a short write, say 4 of 10
    // bytes, the next call offers the 6 from offset 4.
    if (taken < 0 && errno == EINTR) continue;
    if (taken <= 0) {
      // A write of 0 leaves errno unset and would otherwise loop forever.
      w.error = taken < 0 ? errno : ENOSPC;
      return w;
    }
    w.written += static_cast<std::size_t>(taken);
  }
  return w;
}

bool make_blocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != -1;
}

bool same_file(const char* a, const char* b) {
  struct stat sa, sb;
  // The && order matters: the structures are compared only once both calls have filled them.
  return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && same_file(sa, sb);
}

int usable_cores() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace regrid2x
