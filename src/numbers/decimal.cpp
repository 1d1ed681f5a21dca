#include "numbers/decimal.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace regrid2x {
namespace {

using namespace decimal_detail;

// Takes the run of digits at p into w, leading zeros left out while w is
// still zero.  Returns the end of the run with its length in count, or
// nullptr beyond 19 significant digits.
[[gnu::always_inline]] inline const char* digit_run(const char* p, const char* end, std::uint64_t& w, int& significant,
                                                    int& count) {
  const char* const start = p;
  if (significant == 0) {
    while (p < end && *p == '0') ++p;
  }
  while (end - p >= 8 && significant <= 11 && eight_digits(load8(p))) {
    w = w * 100000000 + eight_digit_value(load8(p));
    significant += 8;
    p += 8;
  }
  for (; p < end && is_digit(*p); ++p) {
    if (significant == 19) return nullptr;
    w = w * 10 + static_cast<unsigned>(*p - '0');
    ++significant;
  }
  count = static_cast<int>(p - start);
  return p;
}

}  // namespace

const char* decimal_detail::fast_decimal(const char* p, const char* end, double& v) {
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  std::uint64_t w = 0;
  int significant = 0;
  int q = 0;
  int ndigits = 0;
  p = digit_run(p, end, w, significant, ndigits);
  if (p == nullptr) return nullptr;
  if (p < end && *p == '.') {
    int fraction = 0;
    p = digit_run(p + 1, end, w, significant, fraction);
    if (p == nullptr) return nullptr;
    q -= fraction;
    ndigits += fraction;
  }
  if (ndigits == 0) return nullptr;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* e = p + 1;
    const bool exp_negative = e < end && *e == '-';
    if (e < end && (*e == '-' || *e == '+')) ++e;
    if (e == end || !is_digit(*e)) return nullptr;
    int exponent = 0;
    for (; e < end && is_digit(*e); ++e) {
      if (exponent < 100000) exponent = exponent * 10 + (*e - '0');
    }
    q += exp_negative ? -exponent : exponent;
    p = e;
  }
  return to_double({w, q, negative}, v) ? p : nullptr;
}

}  // namespace regrid2x
