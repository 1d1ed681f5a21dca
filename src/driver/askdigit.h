// The identifier prompts.
#pragma once

#include <cstdint>

#include "io/reader/freeform.h"

namespace regrid2x {

// Writes " Enter integer <which>" on standard output, then reads one entry
// from the next line of the terminal by the free-form rules; the rest of
// that line is ignored.  A real entry is truncated toward zero.  A null
// entry or a slash gives 0.  An entry that does not fit a 4-byte integer
// ends the run with "input conversion error".
std::int32_t askdigit(FreeFormReader& terminal, int which);

}  // namespace regrid2x
