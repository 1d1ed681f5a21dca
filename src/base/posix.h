// The system calls that every program of the project makes the same way:
// an open, an openat, a read and a lock retried when a signal interrupts
// them, a close that is not, the write of a whole buffer, the switch back
// to blocking writes, the test of two names for one file, and the cores a
// process may run on.  Each caller
// keeps its own handling of a failure.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace regrid2x {

// open(2), retried while a signal interrupts it: the descriptor, or -1 with
// errno set.  It, openat_retrying and read_retrying ask a host whether to
// break off instead of retrying (base/interrupt.h).
int open_retrying(const char* path, int flags, mode_t mode = 0);

// openat(2), retried alike.
int openat_retrying(int dir, const char* name, int flags, mode_t mode = 0);

// close(2), not retried: after a close interrupted by a signal the
// descriptor is gone on Linux, and a retry could close another thread's.
// True when it is closed (or was none), false with errno set.
bool close_once(int fd);

// Whether two files' status is of one file: the same device and inode.
inline bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
// Whether two paths name one file, links followed; false when either
// names none.
bool same_file(const char* a, const char* b);

// Which file a status is of, and how it stood: the file (device and inode,
// as same_file tells them), its size and its times of change.  Two are
// equal only for one file that did not change between them.
struct FileVersion {
  unsigned long long device = 0, inode = 0, size = 0;
  long long changed_ns = 0, modified_ns = 0;
  bool operator==(const FileVersion&) const = default;
};
FileVersion version_of(const struct stat& st);

// read(2), retried while a signal interrupts it before anything is read:
// the bytes read, 0 at the end, or -1 with errno set.  A pipe gives what it
// has.
ssize_t read_retrying(int fd, void* into, std::size_t n);

// pread(2) at offset `at`, retried alike.
ssize_t pread_retrying(int fd, void* into, std::size_t n, off_t at);

// What a write of a whole buffer came to: how many bytes the system took,
// and why it took no more (0 when it took them all).  A write that takes
// nothing without an error (a full device) counts as ENOSPC.
struct WholeWrite {
  std::size_t written = 0;
  int error = 0;
};
WholeWrite write_whole(int fd, const void* bytes, std::size_t n);

// flock(2), retried while a signal interrupts the wait: true when the lock
// is had, false with errno set.
bool flock_retrying(int fd, int operation);

// waitpid(2) for one child, retried while a signal interrupts it: the
// child's pid, or -1 with errno set.
pid_t waitpid_retrying(pid_t child, int* status);

// waitpid(2) for one child without waiting, retried alike: the child's
// pid once it has ended, 0 while it runs, or -1 with errno set.
pid_t waitpid_if_ended(pid_t child, int* status);

// Clears O_NONBLOCK, so that writes block again once an open that must not
// wait (a FIFO) has succeeded; false with errno set when it cannot.
bool make_blocking(int fd);

// The cores this process may run on (its affinity), at least one.
int usable_cores();

}  // namespace regrid2x
