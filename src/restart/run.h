// The story of a run of regrid2x-restart, from its options to its exit status.
#pragma once

#include "restart/options.h"

namespace regrid2x::restart {

// The run that the options ask for; its status.  Throws a Failure.
int run_restart(const RestartOptions& options);

}  // namespace regrid2x::restart
