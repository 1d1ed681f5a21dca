#include "check/output/endings.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace regrid2x::check {
namespace {

// The signals whose default action ends the program and which it can
// catch, but the real-time ones, which are SIGRTMIN..SIGRTMAX.
constexpr int named_endings[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2,  SIGXCPU,
                                 SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,  SIGIO,   SIGPWR,  SIGSTKFLT};

template <class Each>
void for_each_ending(Each each) {
  for (const int sig : named_endings) each(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) each(sig);
}

// The temporary in hand, for the handler and for exit: set before it is
// armed, and read only by whoever disarms it.
struct Pending {
  int dir = -1;
  char name[256] = {};
};
Pending pending;
std::atomic<bool> armed{false};

void remove_pending() {
  if (armed.exchange(false)) ::unlinkat(pending.dir, pending.name, 0);
}

extern "C" void on_ending_signal(int sig) {
  remove_pending();
  std::signal(sig, SIG_DFL);
  std::raise(sig);  // ends as the signal would have, once the handler returns
}

void remove_pending_at_exit() { remove_pending(); }

}  // namespace

void watch_for_endings() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  std::atexit(remove_pending_at_exit);
  for_each_ending([](int sig) {
    struct sigaction now;
    if (::sigaction(sig, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) return;
    struct sigaction handler {};
    handler.sa_handler = on_ending_signal;
    sigemptyset(&handler.sa_mask);
    ::sigaction(sig, &handler, nullptr);
  });
}

void remove_at_an_ending(int dir, const char* name) {
  armed.store(false);
  pending.dir = dir;
  std::strncpy(pending.name, name, sizeof pending.name - 1);
  armed.store(true);
}

void forget_the_temporary() { armed.store(false); }

EndingsHeld::EndingsHeld() {
  sigset_t set;
  sigemptyset(&set);
  for_each_ending([&](int sig) { sigaddset(&set, sig); });
  ::sigprocmask(SIG_BLOCK, &set, &before_);
}

EndingsHeld::~EndingsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace regrid2x::check
