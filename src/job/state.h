// One state of a job: regridded (unless only checked), checked, and its
// answer written whole beside it.
#pragma once

#include <string>

#include "job/folderstates.h"
#include "job/options.h"

namespace regrid2x::job {

// The state s of o's folder, run with the tools at the paths given (no
// regrid2x with --check-only), its line printed; its status.  A second job
// on the same state waits for this one.
int run_state(const JobOptions& o, const FolderState& s, const std::string& regrid2x, const std::string& check);

}  // namespace regrid2x::job
