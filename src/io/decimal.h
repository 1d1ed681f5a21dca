// The decimal scanner's fast path: a plain decimal number to the nearest
// double, for the common case, without help from the standard library.
#pragma once

namespace regrid2x {

// Reads [-]digits[.digits][(e|E)[sign]digits] at p, with at most 19
// significant digits.  Returns the end of that text with its value in v, or
// nullptr when the text is of another form or the fast path cannot decide
// the rounding (more digits, results below the normal range or beyond the
// range of a double, an ambiguous product); the caller then converts it
// with the exact conversion of the standard library.
const char* fast_decimal(const char* p, const char* end, double& v);

}  // namespace regrid2x
