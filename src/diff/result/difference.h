// The difference of two values, A and B, and the tolerance tests on it,
// exact over the whole range of doubles: the smallest subnormals, and
// values whose difference lies beyond the largest double.
#pragma once

#include <string>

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

// An exact value's leading decimal digits, cut: the value is
// (digits + f) x 10^exponent with 0 <= f < 1, f > 0 exactly when more is
// set, and digits (no leading zero) at least 35 of them, so that a figure
// of up to 17 significant digits cut from them is the value's own.
struct LeadingDigits {
  std::string digits;
  int exponent = 0;
  bool more = false;
};
// Of |a - b| and |a - b| / max(|a|, |b|), a and b finite and not equal;
// and of v, finite and above 0.
LeadingDigits abs_difference_digits(double a, double b);
LeadingDigits rel_difference_digits(double a, double b);
LeadingDigits digits_of(double v);

}  // namespace regrid2x::diff
