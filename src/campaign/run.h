// The story of a run of regrid2x-campaign, from its command line to its
// exit status.
#pragma once

#include "report/reporter.h"

namespace regrid2x::campaign {

// The run that the command line asks for, or its help.  Throws a Failure.
int run_campaign(int argc, char** argv, Reporter& reporter);

}  // namespace regrid2x::campaign
