// The picture of a comparison (--png): for each field A, B and A - B, the
// point of the largest difference marked, drawn from the result alone (one
// compared with the picture asked) and written through the output writer.
#pragma once

#include <string>

#include "diff/result/comparison.h"
#include "output/outcome.h"

namespace regrid2x::diff {

Outcome draw_diff_picture(const std::string& path, const DiffResult& result);

}  // namespace regrid2x::diff
