// The scientific number text of the fine files.
#pragma once

#include <array>

namespace regrid2x {

using SciText = std::array<char, 11>;

// The 11-character text of v: a sign position ("-" or a blank), five
// significant digits of the exact value of v rounded to nearest with ties to
// even ("d.dddd"), then "E" with a signed two-digit exponent, or for
// |exponent| >= 100 the signed three-digit exponent without the "E".  Zero of
// either sign is " 0.0000E+00"; NaN is "        NaN", infinities
// "   Infinity" and "  -Infinity".  Depends on the bits of v alone, not on the
// floating-point mode.
SciText scitext(double v);
// The same text written to out[0..10].
void scitext(double v, char* out);

}  // namespace regrid2x
