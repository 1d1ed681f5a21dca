// The picture of a comparison (--png): for each field A, B and A - B, the
// point of the largest difference marked, drawn with the check's picture
// code and written through its output writer.
#pragma once

#include <string>

#include "diff/comparison.h"
#include "diff/state.h"
#include "output/outcome.h"

namespace regrid2x::diff {

Outcome draw_diff_picture(const std::string& path, const DiffState& a, const DiffState& b, const DiffResult& r);

}  // namespace regrid2x::diff
