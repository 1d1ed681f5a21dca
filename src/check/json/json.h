// The JSON object of a check, for a script.
#pragma once

#include <string>

#include "check/result/result.h"

namespace regrid2x::check {

// One line: every figure with 17 significant digits at most (the shortest
// text that reads back as the same double), NaN and infinities as null;
// the files' SHA-256 under "sha256" when they were taken.
std::string json_text(const CheckResult& r);

}  // namespace regrid2x::check
