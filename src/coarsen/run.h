// The story of a run of regrid2x-coarsen, from its options to its exit status.
#pragma once

#include "coarsen/options.h"

namespace regrid2x::coarsen {

// The run that the options ask for; its status.  Throws a Failure.
int run_coarsen(const CoarsenOptions& options);

}  // namespace regrid2x::coarsen
