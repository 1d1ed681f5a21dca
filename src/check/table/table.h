// The table of a check, for a person at a terminal.
#pragma once

#include <string>

#include "check/result/result.h"

namespace regrid2x::check {

// Aligned columns, 5 significant digits, one line per field with coarse and
// fine side by side, then the walls, the divergence, each fine file, the
// notes and the verdict line.
std::string table_text(const CheckResult& result);

}  // namespace regrid2x::check
