// Layer numbers: the number kernels (the decimal tiers, the exact stage,
// the power table, the number text), pure functions on bytes and doubles
// with no system calls; uses nothing of the project.
//
// The conversions of a number's text to the nearest double, with the tiers
// of a decimal conversion chained in this one place.  Each tier takes the
// text and either gives its correctly rounded double or declines, leaving
// the text to the next:
//  1. the simulation's own form, seventeen or eighteen digits with their
//     point and an exponent of three digits, or none (decimal.h);
//  2. the fine files' own 11-character text (decimal.h);
//     tiers 1 and 2 only for an entry whose length is known;
//  3. the fast path: [-]digits[.digits][(e|E)[sign]digits] with at most 19
//     significant digits (decimal.h).  Tiers 1 to 3 end in the one value
//     stage (one exact operation, or Eisel-Lemire), which declines results
//     below the normal range, beyond the range of a double, and ambiguous
//     products;
//  4. the exact stage (exact.h): the same form with any number of digits;
//     declines only a value beyond the range of a double.
// What no tier takes (another spelling, a repeat, a word) is for the
// reader's careful path, which ends in the exact stage too.
#pragma once

#include "numbers/decimal.h"

namespace regrid2x {

// The plain number at p: an optional sign, digits with at most one point
// (at least one digit), then optionally (e|E)[sign]digits.  Tiers 3 and 4:
// returns the end of the longest such text in [p, end) with its value in
// v, or nullptr when no such text starts at p or its value lies beyond the
// range of a double.  Whether the text ends the entry there is the
// caller's to say.
const char* plain_decimal(const char* p, const char* end, double& v);

// An entry known to be the length bytes at p: tiers 1 to 4 in order.  True
// with the value in v, false when the entry is not a plain number of one of
// the tiers' forms or its value lies beyond the range of a double, which
// the careful path then decides.  Reads decimal_detail::fixed_entry_lookahead
// bytes from p.  Always inlined: the reader's common record calls it for
// every entry, and the first two tiers take nearly all of them.
[[gnu::always_inline]] inline bool decimal_of_entry(const char* p, int length, double& v) {
  if (decimal_detail::fixed_form_decimal(p, length, v) || decimal_detail::fine_form_decimal(p, length, v)) return true;
  return plain_decimal(p, p + length, v) == p + length;
}

// The fine files' own form for an entry whose value is not used (below).
bool fine_entry_converts(const char* p, int length);

// Is the entry of length bytes at p a number of the simulation's form or
// of the fine files' form whose value certainly lies within the range of a
// double (the simulation's below 10^18 * 10^290), so that reading it cannot
// fail?  For entries whose value is not used; false leaves the entry to
// decimal_of_entry.  Reads decimal_detail::fixed_entry_lookahead bytes
// from p.
[[gnu::always_inline]] inline bool entry_converts(const char* p, int length) {
  DecimalParts d;
  return (decimal_detail::parse_fixed_entry(p, length, d) && d.q <= 290) || fine_entry_converts(p, length);
}

}  // namespace regrid2x
