// The table of a comparison, for a person: each field's figures beside the
// tolerances, where the differences lie, the texts, and the verdict.
#pragma once

#include <string>

#include "diff/result/comparison.h"

namespace regrid2x::diff {

std::string diff_table(const DiffResult& result);

}  // namespace regrid2x::diff
