// The fine state as the fine files hold it: the values the simulation will
// read when it goes on from them.
#pragma once

#include <array>

#include "driver/steps.h"
#include "fields/fields.h"
#include "io/openfile.h"

namespace regrid2x::check {

// The six fine fields at the extents of the run's fine arrays; what the
// fine files do not hold (boundary columns and rows) stays +0.0.
struct FineState {
  FieldArray TEMP, ALPHA, PRESS, MU, U, W;
};

// The three fine files, F, U and W, open for inspection.
using FineFiles = std::array<OpenFile, 3>;

// Opens the fine files for inspection (nothing created) and reads every
// record: F with 6 values for i = 2..1025, k = 2..257, U with 3 for
// i = 1..1025, k = 2..257, W with 3 for i = 2..1025, k = 1..257.  Ends the
// run as regrid2x does for the same fault in a coarse file, on unit 10.
FineFiles read_fine_state(const StateNames& fine, FineState& s);

}  // namespace regrid2x::check
