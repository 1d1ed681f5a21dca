// The test oracle of the number text: the standard library's exact
// conversion to five significant digits (round to nearest, ties to even),
// laid out in the 11 columns.
#pragma once

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace testing_support {

inline std::string scitext_oracle(double v) {
  if (std::isnan(v)) return "        NaN";
  if (std::isinf(v)) return v > 0 ? "   Infinity" : "  -Infinity";
  if (v == 0) return " 0.0000E+00";
  char buf[32];
  const char* end = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 4).ptr;
  // buf: d.dddde+dd or d.dddde+ddd
  char t[11];
  t[0] = v < 0 ? '-' : ' ';
  std::memcpy(t + 1, buf, 6);
  if (end - buf == 10) {
    t[7] = 'E';
    std::memcpy(t + 8, buf + 7, 3);
  } else {
    std::memcpy(t + 7, buf + 7, 1);
    std::memcpy(t + 8, buf + 8, 3);
  }
  return std::string(t, sizeof t);
}

}  // namespace testing_support
