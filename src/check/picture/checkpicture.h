// The picture of a check (--png): for each field the coarse field, the fine
// field and the round-trip difference, with close-ups of the seam and of the
// lower-left corner, drawn cell by cell with cairo.
#pragma once

#include <string>

#include "check/result/result.h"
#include "output/outcome.h"

namespace regrid2x::check {

// Draws the picture of r and writes it to path as PNG.  The same result
// gives the same bytes.
Outcome draw_picture(const std::string& path, const CheckResult& result);

}  // namespace regrid2x::check
