// The end of the program while an output's temporary exists: a signal
// that ends it (and can be caught), or its exit, removes the temporary
// first, so that only a kill no program can catch leaves one behind.
#pragma once

#include <csignal>

namespace regrid2x {

// Once, before the first temporary: the handlers of the ending signals
// (the hang-up, interrupt, quit and termination signals, the alarms and
// CPU and file-size limits, the user and real-time signals and the rest
// whose default action ends the program), each unless it was ignored when
// the program started (nohup).  The synchronous signals (a crash) are left
// to the sanitizers and the system.
void watch_the_ending_signals();

// For a host that handles its signals itself (the Python package, in the
// interpreter's process), before the first temporary: no handler is set,
// and the temporaries are removed by their writers and at the exit.
void leave_the_ending_signals_to_the_host();

// For a host that handles its signals itself, while it lives (a write of
// the Python package): the ending signals that the host leaves to their
// default action, which would end the process at once and leave the
// temporaries behind (SIGTERM, in Python), remove them first, and then end
// it as before.  The signals the host handles itself (Python's SIGINT) are
// left to it.  Several threads' scopes at once share the handlers.
class HostDefaultsWatched {
 public:
  HostDefaultsWatched();
  ~HostDefaultsWatched();
  HostDefaultsWatched(const HostDefaultsWatched&) = delete;
  HostDefaultsWatched& operator=(const HostDefaultsWatched&) = delete;
};

// A temporary name in folder dir that an ending signal or the exit removes (a name of at
// most 255 bytes), until forgotten; every temporary that a run holds at
// once (a state's three files, a check's picture and copy) is removed.
// Returns the slot to forget it by.  With flags AT_REMOVEDIR it is an empty
// folder's name, removed after every file.
int remove_at_the_end(int dir, const char* name, int flags = 0);
void forget_the_temporary(int slot);

// Blocks the ending signals while it lives: a temporary is renamed into
// place under it, so that the handler never removes a name that the rename
// has just taken.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace regrid2x
