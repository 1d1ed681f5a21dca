// The story of a check, from its command line to its exit status.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "check/options.h"
#include "report/jsonobject.h"

namespace regrid2x::check {

// The check that the options ask for, its report and outputs; its status.
// Throws a Failure.
int run_check(const CheckOptions& options);

// The JSON object that regrid2x-check --json prints for the state of the
// digits in the current folder (where the package's check runs, the folder
// that this thread opens names in), before it is text, in the floating-
// point mode of a check, and the caller's after it.  Throws the check's
// Failure.
json check_object_of(const std::array<std::int32_t, 3>& digits);

}  // namespace regrid2x::check
