#include "io/decimal.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "io/pow5_table.h"

namespace regrid2x {
namespace {

__extension__ typedef unsigned __int128 u128;

bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

std::uint64_t load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

bool eight_digits(std::uint64_t v) {
  return (((v + 0x4646464646464646) | (v - 0x3030303030303030)) & 0x8080808080808080) == 0;
}

// The value of eight ASCII digits, the first one most significant.
std::uint32_t eight_digit_value(std::uint64_t v) {
  v -= 0x3030303030303030;
  v = (v * 10) + (v >> 8);
  v = (((v & 0x000000FF000000FF) * 0x000F424000000064) +
       (((v >> 16) & 0x000000FF000000FF) * 0x0000271000000001)) >> 32;
  return static_cast<std::uint32_t>(v);
}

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

constexpr double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// w * 10^q for w < 2^64, w != 0, -342 <= q <= 308, by the Eisel-Lemire
// method: the top bits of w * 5^q from a 128-bit truncation of 5^q.  The
// truncation error is less than one unit of the low word, so when the bits
// below the 55 that decide the rounding are not all ones the product is
// exact enough; a result below the normal range, or an ambiguous product
// outside the exponents where that is known not to happen, is left to the
// exact conversion (false).
bool eisel_lemire(std::uint64_t w, int q, std::uint64_t& bits) {
  const int lz = std::countl_zero(w);
  w <<= lz;
  const std::uint64_t* p5 = pow5::table[q - pow5::smallest];
  u128 first = static_cast<u128>(w) * p5[0];
  auto high = static_cast<std::uint64_t>(first >> 64);
  auto low = static_cast<std::uint64_t>(first);
  if ((high & 0x1FF) == 0x1FF) {  // the low bits may matter: take the next word
    const auto second = static_cast<std::uint64_t>((static_cast<u128>(w) * p5[1]) >> 64);
    low += second;
    if (low < second) ++high;
  }
  if (low == ~std::uint64_t{0} && (q < -27 || q > 55)) return false;
  const int upper = static_cast<int>(high >> 63);
  std::uint64_t mantissa = high >> (upper + 64 - 52 - 3);
  int power2 = ((217706 * q) >> 16) + 63 + upper - lz + 1023;
  if (power2 <= 0) return false;  // below the normal range
  // An exact tie can only arise for small |q|; round it to even.
  if (low <= 1 && q >= -4 && q <= 23 && (mantissa & 3) == 1 &&
      (mantissa << (upper + 64 - 52 - 3)) == high) {
    mantissa &= ~std::uint64_t{1};
  }
  mantissa += mantissa & 1;
  mantissa >>= 1;
  if (mantissa >= (std::uint64_t{2} << 52)) {
    mantissa = std::uint64_t{1} << 52;
    ++power2;
  }
  if (power2 >= 0x7FF) return false;  // beyond the range of a double
  bits = (mantissa & ~(std::uint64_t{1} << 52)) | (static_cast<std::uint64_t>(power2) << 52);
  return true;
}

// w * 10^q with its sign, for w < 2^64; false when the exact conversion
// must decide.
[[gnu::always_inline]] inline bool to_double(std::uint64_t w, int q, bool negative, double& v) {
  if (w == 0 || q < pow5::smallest) {  // zero, or below half the smallest double
    v = negative ? -0.0 : 0.0;
    return true;
  }
  if (q > pow5::largest) return false;
  if (w <= (std::uint64_t{1} << 53) && q >= -22 && q <= 22) {
    // Both operands exact: one correctly rounded operation.
    const double d = static_cast<double>(w);
    const double r = q < 0 ? d / exact_powers[-q] : d * exact_powers[q];
    v = negative ? -r : r;
    return true;
  }
  std::uint64_t bits;
  if (!eisel_lemire(w, q, bits)) return false;
  v = std::bit_cast<double>(bits | (negative ? std::uint64_t{1} << 63 : 0));
  return true;
}

}  // namespace

const char* fast_decimal(const char* p, const char* end, double& v) {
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
  return to_double(w, q, negative, v) ? p : nullptr;
}

const char* fixed_form_decimal(const char* p, const char* readable_end, double& v) {
  if (readable_end - p < 32) return nullptr;
  const bool negative = *p == '-';
  p += negative ? 1 : 0;
  // Seventeen or eighteen digits with the point after the first one, two
  // or three.  Which of these forms a value has is data, so the forms are
  // told apart by selection rather than by branches.
  const unsigned not_first = p[1] != '.' ? 1 : 0, not_second = p[2] != '.' ? 1 : 0;
  const int point = static_cast<int>(1 + not_first + (not_first & not_second));
  if (p[point] != '.') return nullptr;
  // The digits without the point: the first eight from two loads, one
  // byte apart, merged at the point; the next eight lie past it.
  const std::uint64_t before = (std::uint64_t{1} << (8 * point)) - 1;
  const std::uint64_t first = (load8(p) & before) | (load8(p + 1) & ~before);
  const std::uint64_t second = load8(p + 9);
  const auto seventeenth = static_cast<unsigned char>(p[17] - '0');
  if (!eight_digits(first) || !eight_digits(second) || seventeenth > 9) return nullptr;
  std::uint64_t w = eight_digit_value(first) * std::uint64_t{1000000000} +
                    eight_digit_value(second) * std::uint64_t{10} + seventeenth;
  // Masks and bitwise operations, not conditions, so that the compiler
  // keeps these selections free of branches.
  const auto eighteenth = static_cast<unsigned char>(p[18] - '0');
  const unsigned eighteen = eighteenth < 10 ? 1 : 0;
  w += (9 * w + eighteenth) & (std::uint64_t{0} - eighteen);  // w * 10 + eighteenth, or w
  const int fraction_digits = 17 + static_cast<int>(eighteen) - point;
  p += 18 + eighteen;
  // E, a sign and three digits, or none of them: the six bytes from p in one word.
  const std::uint64_t tail = load8(p);
  const unsigned marked = ((tail | 0x20) & 0xFF) == 'e' ? 1 : 0;
  const auto sign_char = static_cast<unsigned>(tail >> 8) & 0xFF;
  const auto exponent_digits = static_cast<std::uint32_t>(tail >> 16) & 0xFFFFFF;
  const unsigned three_digits =
      (((exponent_digits + 0x464646) | (exponent_digits - 0x303030)) & 0x808080) == 0 ? 1 : 0;
  const unsigned digit_after = (static_cast<unsigned>(tail >> 40) & 0xFF) - '0' < 10 ? 1 : 0;
  // '+' and '-' are 43 and 45: 44 - c is the sign, and c - 43 is 0 or 2.
  const unsigned signed_ = ((sign_char - 43) & ~2u) == 0 ? 1 : 0;
  const unsigned exponent_form = signed_ & three_digits & (digit_after ^ 1);
  const unsigned digit_follows = (static_cast<unsigned>(tail) & 0xFF) - '0' < 10 ? 1 : 0;
  if ((marked & (exponent_form ^ 1)) | ((marked ^ 1) & digit_follows)) return nullptr;
  const std::uint32_t e = exponent_digits - 0x303030;
  const auto magnitude = static_cast<int>(100 * (e & 0xFF) + 10 * ((e >> 8) & 0xFF) + (e >> 16));
  const int exponent = (magnitude * (44 - static_cast<int>(sign_char))) & -static_cast<int>(marked);
  p += 5 & -static_cast<int>(marked);
  return to_double(w, exponent - fraction_digits, negative, v) ? p : nullptr;
}

}  // namespace regrid2x
