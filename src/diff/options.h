// The command line of regrid2x-diff.
#pragma once

#include <string>
#include <vector>

#include "base/stateid.h"
#include "command/commandline.h"
#include "output/outputoptions.h"

namespace regrid2x::diff {

// The outputs (--json, --png, --netcdf, --netcdf-format), the tolerances
// and the two states.
struct DiffOptions : OutputOptions {
  double abs = 0;    // a point is within the tolerances when |A - B| <= abs
  double rel = 0;    // or |A - B| / max(|A|, |B|) <= rel
  std::string a, b;  // the F files of the two states
  std::string c;     // of a third, finer still; none for two
  // --grid: one grid for every state, or one for each, in their order;
  // none: each state's grid by its F file's first record.
  std::vector<GridCells> grids;
};

using DiffCommand = Command<DiffOptions>;

// Whether v is a tolerance: a finite number, 0 or more.
bool is_tolerance(double v);

// regrid2x-diff [--json] [--png FILE] [--netcdf FILE] [--netcdf-format 3|4]
// [--abs TOL] [--rel TOL] [--grid NXxNZ[,NXxNZ...]] A B [C].  Prints
// nothing; throws a usage error.
DiffCommand parse_diff_command(int argc, char** argv);

}  // namespace regrid2x::diff
