// The story of a run of regrid2x-refine, from its options to its exit status.
#pragma once

#include "refine/options.h"

namespace regrid2x::refine {

// The run that the options ask for; its status.  Throws a Failure.
int run_refine(const RefineOptions& options);

}  // namespace regrid2x::refine
