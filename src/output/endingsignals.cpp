#include "output/endingsignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace regrid2x {
namespace {

// The signals whose default action ends the program and which it can
// catch, but the real-time ones, which are SIGRTMIN..SIGRTMAX.
constexpr int ending_signals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2,  SIGXCPU,
                                  SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,  SIGIO,   SIGPWR,  SIGSTKFLT};

template <class Each>
void for_each_ending_signal(Each each) {
  for (const int sig : ending_signals) each(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) each(sig);
}

// The temporaries in hand, for the handler and for exit: each set before
// it is armed, and read only by whoever disarms it.  A run holds at most a
// state's three at once.
struct Pending {
  int dir = -1;
  char name[256] = {};
  int flags = 0;  // AT_REMOVEDIR for a folder, removed once its files are
  std::atomic<bool> armed{false};
};
// A state's three temporaries and a picture's and a copy's; or a job's
// private folder with the links, files and copy it holds.
constexpr int slots = 16;
Pending pending[slots];

void remove_pending() {
  for (const int flags : {0, AT_REMOVEDIR}) {
    for (Pending& p : pending) {
      if (p.flags == flags && p.armed.exchange(false)) ::unlinkat(p.dir, p.name, flags);
    }
  }
}

extern "C" void on_ending_signal(int sig) {
  remove_pending();
  std::signal(sig, SIG_DFL);
  std::raise(sig);  // ends as the signal would have, once the handler returns
}

void remove_pending_at_exit() { remove_pending(); }

// Set once by a host that handles its signals itself.
bool host_handles_signals = false;
// Slots are taken by one thread at a time (a host may write from several).
std::mutex taking_slots;

}  // namespace

void leave_the_ending_signals_to_the_host() { host_handles_signals = true; }

void watch_the_ending_signals() {
  static bool watching = false;
  const std::lock_guard<std::mutex> one_at_a_time(taking_slots);
  if (watching) return;
  watching = true;
  std::atexit(remove_pending_at_exit);
  if (host_handles_signals) return;
  for_each_ending_signal([](int sig) {
    struct sigaction now;
    if (::sigaction(sig, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) return;
    struct sigaction handler {};
    handler.sa_handler = on_ending_signal;
    sigemptyset(&handler.sa_mask);
    ::sigaction(sig, &handler, nullptr);
  });
}

namespace {

// The scopes of HostDefaultsWatched that live, and the signals they took
// over from their default action.
std::mutex watching_defaults;
int defaults_watched = 0;
sigset_t taken_over;

}  // namespace

HostDefaultsWatched::HostDefaultsWatched() {
  const std::lock_guard<std::mutex> one_at_a_time(watching_defaults);
  if (defaults_watched++ > 0) return;
  sigemptyset(&taken_over);
  for_each_ending_signal([](int sig) {
    struct sigaction now;
    if (::sigaction(sig, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) return;
    struct sigaction handler {};
    handler.sa_handler = on_ending_signal;
    sigemptyset(&handler.sa_mask);
    if (::sigaction(sig, &handler, nullptr) == 0) sigaddset(&taken_over, sig);
  });
}

HostDefaultsWatched::~HostDefaultsWatched() {
  const std::lock_guard<std::mutex> one_at_a_time(watching_defaults);
  if (--defaults_watched > 0) return;
  for_each_ending_signal([](int sig) {
    if (sigismember(&taken_over, sig) == 1) std::signal(sig, SIG_DFL);
  });
}

int remove_at_the_end(int dir, const char* name, int flags) {
  const std::lock_guard<std::mutex> one_at_a_time(taking_slots);
  for (int slot = 0; slot < slots; ++slot) {
    Pending& p = pending[slot];
    if (p.armed.load()) continue;
    p.dir = dir;
    p.flags = flags;
    std::strncpy(p.name, name, sizeof p.name - 1);
    p.armed.store(true);
    return slot;
  }
  // A host's threads may hold more at once: those are left to the writer's
  // own clean-up.
  assert(host_handles_signals && "more temporaries at once than the ending signals can remove");
  return -1;
}

void forget_the_temporary(int slot) {
  if (slot >= 0) pending[slot].armed.store(false);
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t set;
  sigemptyset(&set);
  for_each_ending_signal([&](int sig) { sigaddset(&set, sig); });
  ::sigprocmask(SIG_BLOCK, &set, &before_);
}

EndingSignalsHeld::~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace regrid2x
