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

// The form the simulation's own writer gives every value: a minus sign or
// none, seventeen or eighteen digits with a point after the first, second or
// third, then (E|e)(+|-)ddd or nothing; read without a branch on which of
// these it is.  p may be read up to readable_end, which must lie 32 bytes
// or more past p (else nullptr); the number itself stops at the first
// character that does not continue it.  Returns its end with its value in
// v, or nullptr for any other form (the caller then tries fast_decimal) or
// when the exact conversion must decide.
const char* fixed_form_decimal(const char* p, const char* readable_end, double& v);

}  // namespace regrid2x
