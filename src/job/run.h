// The story of a run of regrid2x-job, from its options to its exit status.
#pragma once

#include "job/options.h"

namespace regrid2x::job {

// The run that the options ask for; its status.  Throws a Failure.
int run_job(const JobOptions& options);

}  // namespace regrid2x::job
