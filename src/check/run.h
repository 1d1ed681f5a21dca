// The story of a check, from its command line to its exit status.
#pragma once

#include "report/reporter.h"

namespace regrid2x::check {

// The check that the command line asks for, or its help; gives the
// reporter the JSON's failure object once --json is read.  Throws a
// Failure.
int run_check(int argc, char** argv, Reporter& reporter);

}  // namespace regrid2x::check
