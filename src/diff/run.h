// The story of a diff, from its command line to its exit status.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "diff/options.h"
#include "diff/result/comparison.h"

namespace regrid2x::diff {

// The comparison that the options ask for, its report and outputs; its
// status.  Throws a Failure.
int run_diff(const DiffOptions& options);

// The comparison that the options ask for, as run_diff makes it (outputs:
// a picture or a NetCDF file will be made of it), and the states' paths.
// Throws a Failure.
struct ComparedStates {
  DiffResult result;
  std::vector<DiffInput> inputs;
};
ComparedStates compare_asked(const DiffOptions& o, bool outputs);

// The exit status of its verdict: the states alike, or different.
int verdict_status(const DiffResult& result);

}  // namespace regrid2x::diff
