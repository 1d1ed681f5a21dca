// The story of a run of regrid2x-export, from its command line to its exit
// status.
#pragma once

#include "report/reporter.h"

namespace regrid2x::exporter {

// The run that the command line asks for, or its help.  Throws a Failure.
int run_export(int argc, char** argv, Reporter& reporter);

}  // namespace regrid2x::exporter
