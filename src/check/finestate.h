// The fine state as the fine files hold it: the values the simulation will
// read when it goes on from them.
#pragma once

#include <cstddef>

#include "fields/fields.h"
#include "io/freeform.h"

namespace regrid2x::check {

// The six fine fields at the extents of the run's fine arrays; what the
// fine files do not hold (boundary columns and rows) stays +0.0.
struct FineState {
  FieldArray TEMP, ALPHA, PRESS, MU, U, W;
};

// The arrays of s, every value +0.0.
void allocate_fine_state(FineState& s);

// Every record of fine file n (0: F, 1: U, 2: W) from in into s: F with 6
// values for i = 2..1025, k = 2..257, U with 3 for i = 1..1025, k = 2..257,
// W with 3 for i = 2..1025, k = 1..257.  Ends the run as regrid2x does for
// the same fault in a coarse file.
void read_fine_file(std::size_t n, FreeFormReader& in, FineState& s);

}  // namespace regrid2x::check
