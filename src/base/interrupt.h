// A long wait or read broken off at a host's asking: the Python package
// breaks off a read of a FIFO that nobody writes, or the hash of a file
// gigabytes long, when Ctrl-C asks for a KeyboardInterrupt.  The tools set
// no check, and nothing is ever broken off in them.
#pragma once

#include <atomic>

namespace regrid2x {

// Thrown where a wait or a read is broken off; the host has said why (the
// Python package's KeyboardInterrupt is set).
struct Interrupted {};

// The host's question whether to break off, asked from any thread: true
// breaks off.
using InterruptCheck = bool (*)();
void set_interrupt_check(InterruptCheck check);

// Asked at every block read and every wait a signal interrupted (EINTR):
// throws Interrupted when the host's check says so (asked at most every
// 100 ms by a thread, but at once after an EINTR), or when the flag that
// this thread breaks off by is set.
void break_off_if_asked(bool interrupted_by_a_signal = false);

// While it lives, this thread breaks off when flag is set as well: a
// helper thread of a wait that was broken off.
class BreaksOffWhen {
 public:
  explicit BreaksOffWhen(const std::atomic<bool>& flag);
  ~BreaksOffWhen();
  BreaksOffWhen(const BreaksOffWhen&) = delete;
  BreaksOffWhen& operator=(const BreaksOffWhen&) = delete;

 private:
  const std::atomic<bool>* before_;
};

}  // namespace regrid2x
