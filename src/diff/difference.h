// The difference of two values, A and B, and the tolerance tests on it,
// exact over the whole range of doubles: the smallest subnormals, and
// values whose difference lies beyond the largest double.
#pragma once

namespace regrid2x::diff {

// |a - b|, correctly rounded: +inf where it lies beyond the largest double.
// a and b finite.
double abs_difference(double a, double b);

// |a - b| / max(|a|, |b|), correctly rounded; a and b finite and not equal.
double rel_difference(double a, double b);

// Whether |a - b| <= tolerance, and |a - b| / max(|a|, |b|) <= tolerance,
// decided on the exact values, not on their rounded figures (a difference
// just above a tolerance can round to it).  a and b finite and not equal,
// tolerance finite and 0 or more.
bool within_abs(double a, double b, double tolerance);
bool within_rel(double a, double b, double tolerance);

}  // namespace regrid2x::diff
