// The story of a run of regrid2x-restart, from its command line to its exit
// status.
#pragma once

#include "report/reporter.h"

namespace regrid2x::restart {

// The run that the command line asks for, or its help.  Throws a Failure.
int run_restart(int argc, char** argv, Reporter& reporter);

}  // namespace regrid2x::restart
