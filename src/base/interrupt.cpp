#include "base/interrupt.h"

#include <chrono>

namespace regrid2x {
namespace {

std::atomic<InterruptCheck> host_check{nullptr};
thread_local const std::atomic<bool>* thread_flag = nullptr;
thread_local std::chrono::steady_clock::time_point last_asked{};

// How often a thread that reads on asks the host: a tenth of a second,
// well within the half second a user waits for Ctrl-C.
constexpr std::chrono::milliseconds asking_interval{100};

}  // namespace

void set_interrupt_check(InterruptCheck check) { host_check.store(check); }

void break_off_if_asked(bool interrupted_by_a_signal) {
  if (thread_flag != nullptr && thread_flag->load()) throw Interrupted{};
  const InterruptCheck check = host_check.load();
  if (check == nullptr) return;
  const auto now = std::chrono::steady_clock::now();
  if (!interrupted_by_a_signal && now - last_asked < asking_interval) return;
  last_asked = now;
  if (check()) throw Interrupted{};
}

BreaksOffWhen::BreaksOffWhen(const std::atomic<bool>& flag) : before_(thread_flag) { thread_flag = &flag; }
BreaksOffWhen::~BreaksOffWhen() { thread_flag = before_; }

}  // namespace regrid2x
