// The story of a diff, from its command line to its exit status.
#pragma once

#include "report/reporter.h"

namespace regrid2x::diff {

// The comparison that the command line asks for, or its help; gives the
// reporter the JSON's failure object once --json is read.  Throws a
// Failure.
int run_diff(int argc, char** argv, Reporter& reporter);

}  // namespace regrid2x::diff
