// One state of a job: regridded (unless only checked), checked, and its
// answer written whole beside it.
#pragma once

#include <string>

#include "job/folderstates.h"
#include "job/options.h"

namespace regrid2x::job {

// The tools a job runs, by their paths: regrid2x (none with --check-only),
// regrid2x-refine for a state of another grid (none where it is not on the
// PATH, which only such a state then finds), and regrid2x-check.
struct Tools {
  std::string regrid2x, refine, check;
};

// The state s of o's folder, run with the tools, its line printed; its
// status.  A second job on the same state waits for this one.
int run_state(const JobOptions& o, const FolderState& s, const Tools& tools);

}  // namespace regrid2x::job
