// The system calls that every program of the project makes the same way:
// an open and a read retried when a signal interrupts them, the write of a
// whole buffer, and the switch back to blocking writes.  Each caller keeps
// its own handling of a failure.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace regrid2x {

// open(2), retried while a signal interrupts it: the descriptor, or -1 with
// errno set.
int open_retrying(const char* path, int flags, mode_t mode = 0);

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

// Clears O_NONBLOCK, so that writes block again once an open that must not
// wait (a FIFO) has succeeded; false with errno set when it cannot.
bool make_blocking(int fd);

}  // namespace regrid2x
