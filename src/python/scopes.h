// What the package's calls set for the thread that runs them, and put back
// when they return: the program name of diagnostics (and, from base, the
// floating-point mode of regrid2x's arithmetic, FlushToZero).
#pragma once

#include "base/fail.h"
#include "base/fpmode.h"

namespace regrid2x::python {}  // namespace regrid2x::python
