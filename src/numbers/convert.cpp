#include "numbers/convert.h"

#include <cstdint>

#include "numbers/exact.h"

namespace regrid2x {
namespace {

using decimal_detail::is_digit;

// Tier 4 for the plain form at p (a '-' or none, then a digit or a point):
// its significant digits, then the exact stage.
const char* exact_plain(const char* p, const char* end, double& v) {
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  SignificantDigits digits;
  int seen = 0;  // the digits of the mantissa, zeros too
  for (; p < end && is_digit(*p); ++p, ++seen) digits.take(*p, false);
  if (p < end && *p == '.') {
    for (++p; p < end && is_digit(*p); ++p, ++seen) digits.take(*p, true);
  }
  if (seen == 0) return nullptr;
  std::int64_t exponent = 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* e = p + 1;
    const bool exponent_negative = e < end && *e == '-';
    if (e < end && (*e == '-' || *e == '+')) ++e;
    if (e < end && is_digit(*e)) {  // else the number ends before the letter
      for (; e < end && is_digit(*e); ++e) {
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (*e - '0');
      }
      if (exponent_negative) exponent = -exponent;
      p = e;
    }
  }
  return exact_decimal(digits.decimal(negative, exponent), v) == ExactStatus::Ok ? p : nullptr;
}

}  // namespace

const char* plain_decimal(const char* p, const char* end, double& v) {
  // One sign at most; the tiers take a minus sign only.
  const char* first = p;
  if (p < end && *p == '+') {
    first = ++p;
  } else if (p < end && *p == '-') {
    ++first;
  }
  if (first == end || !(is_digit(*first) || *first == '.')) return nullptr;
  if (const char* next = decimal_detail::fast_decimal(p, end, v)) return next;
  return exact_plain(p, end, v);
}

bool fine_entry_converts(const char* p, int length) {
  double ignored;
  return decimal_detail::fine_form_decimal(p, length, ignored);
}

}  // namespace regrid2x
