#include "numbers/exact.h"

#include <cassert>
#include <charconv>
#include <cstring>
#include <system_error>

namespace regrid2x {

ExactStatus exact_decimal(const DecimalDigits& d, double& v) {
  assert(d.count >= 0 && d.count <= exact_digits);
  const double zero = d.negative ? -0.0 : 0.0;
  if (d.count == 0) {
    v = zero;
    return ExactStatus::Ok;
  }
  // 0.d... x 10^point lies in [10^(point-1), 10^point).
  if (d.point > 310) return ExactStatus::TooLarge;
  if (d.point < -330) {
    v = zero;  // below half the smallest double
    return ExactStatus::Ok;
  }
  char text[exact_digits + 32];
  char* t = text;
  if (d.negative) *t++ = '-';
  *t++ = '0';
  *t++ = '.';
  std::memcpy(t, d.digits, static_cast<std::size_t>(d.count));
  t += d.count;
  if (d.sticky) *t++ = '1';
  *t++ = 'e';
  t = std::to_chars(t, text + sizeof text, d.point).ptr;
  const auto [ptr, ec] = std::from_chars(text, t, v);
  if (ec == std::errc::result_out_of_range) {
    // Out of range is an overflow for a value of at least 1, else it
    // rounds to zero.
    if (d.point > 0) return ExactStatus::TooLarge;
    v = zero;
    return ExactStatus::Ok;
  }
  // The text is well formed by construction; a refusal would be a value
  // that cannot be read.
  if (ec != std::errc() || ptr != t) return ExactStatus::TooLarge;
  return ExactStatus::Ok;
}

}  // namespace regrid2x
