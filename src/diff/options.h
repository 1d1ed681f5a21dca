// The command line of regrid2x-diff.
#pragma once

#include <string>

#include "command/commandline.h"
#include "output/outputoptions.h"

namespace regrid2x::diff {

// The outputs (--json, --png, --netcdf, --netcdf-format), the tolerances
// and the two states.
struct DiffOptions : OutputOptions {
  double abs = 0;    // a point is within the tolerances when |A - B| <= abs
  double rel = 0;    // or |A - B| / max(|A|, |B|) <= rel
  std::string a, b;  // the F files of the two states
};

using DiffCommand = Command<DiffOptions>;

// Whether v is a tolerance: a finite number, 0 or more.
bool is_tolerance(double v);

// regrid2x-diff [--json] [--png FILE] [--netcdf FILE] [--netcdf-format 3|4]
// [--abs TOL] [--rel TOL] A B.  Prints
// nothing; throws a usage error.
DiffCommand parse_diff_command(int argc, char** argv);

}  // namespace regrid2x::diff
