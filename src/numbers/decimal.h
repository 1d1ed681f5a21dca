// The decimal tiers that need no help from the standard library: the
// simulation's own form, the fine files' own form and the fast path, each
// parsed into one result that one value stage turns into the double.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "numbers/pow5_table.h"

namespace regrid2x {

// What every parse of a known form yields: the number is
// (-1)^negative * w * 10^q.  One value stage (to_double) turns it into the
// double, so that the rounding is decided in one place.
struct DecimalParts {
  std::uint64_t w;
  int q;
  bool negative;
};

namespace decimal_detail {

// Tier 3 of the chain: reads [-]digits[.digits][(e|E)[sign]digits] at p,
// with at most 19 significant digits.  Returns the end of that text with
// its value in v, or nullptr when the text is of another form or the fast
// path cannot decide the rounding (more digits, results below the normal
// range or beyond the range of a double, an ambiguous product); the exact
// stage then decides.
const char* fast_decimal(const char* p, const char* end, double& v);

__extension__ typedef unsigned __int128 u128;

inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

inline std::uint64_t load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Eight ASCII digits in a word?  A byte above '9' (0x39) sets its top bit
// when 0x46 is added (0x3A + 0x46 = 0x80), a byte below '0' (0x30) when 0x30
// is taken away; no byte of either sum carries into the next for digits.
inline bool eight_digits(std::uint64_t v) {
  return (((v + 0x4646464646464646) | (v - 0x3030303030303030)) & 0x8080808080808080) == 0;
}

// Multipliers of eight_digit_value, each two 32-bit halves: the digit pairs
// at bytes 0 and 4 weigh 10^6 and 10^2, those at bytes 2 and 6 weigh 10^4
// and 1, and the sum of both products lands in the high half.
inline constexpr std::uint64_t pairs_0_and_4 = (std::uint64_t{1000000} << 32) | 100;  // 0x000F424000000064
inline constexpr std::uint64_t pairs_2_and_6 = (std::uint64_t{10000} << 32) | 1;      // 0x0000271000000001

// The value of eight ASCII digits, the first one most significant.
inline std::uint32_t eight_digit_value(std::uint64_t v) {
  v -= 0x3030303030303030;
  v = (v * 10) + (v >> 8);  // byte 2j: the pair 10 d(2j) + d(2j+1)
  v = (((v & 0x000000FF000000FF) * pairs_0_and_4) + (((v >> 16) & 0x000000FF000000FF) * pairs_2_and_6)) >> 32;
  return static_cast<std::uint32_t>(v);
}

// The value of sixteen ASCII digits, the first one most significant, in
// lanes of 16 and then 32 bits; false if any byte is no digit.
inline bool sixteen_digit_value(std::uint64_t first, std::uint64_t second, std::uint64_t& value) {
  const __m128i text = _mm_set_epi64x(static_cast<long long>(second), static_cast<long long>(first));
  const __m128i d = _mm_sub_epi8(text, _mm_set1_epi8('0'));
  const __m128i nine = _mm_set1_epi8(9);
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(d, nine), nine)) != 0xFFFF) return false;
  const __m128i zero = _mm_setzero_si128();
  const __m128i ten_one = _mm_set1_epi32(0x0001000A);  // 10, 1: pairs of digits
  const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(d, zero), ten_one),
                                        _mm_madd_epi16(_mm_unpackhi_epi8(d, zero), ten_one));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));                           // 100, 1
  const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(0x00012710));  // 10000, 1
  const auto high = static_cast<std::uint32_t>(_mm_cvtsi128_si32(eights));
  const auto low = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(eights, 1)));
  value = std::uint64_t{high} * 100000000 + low;
  return true;
}

inline constexpr double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The constants of the Eisel-Lemire method, for -342 <= q <= 308:
//  - floor(q log2(10)) is (q * log2_10_q16) >> 16 with log2_10_q16 =
//    floor(log2(10) * 2^16) = 217706; exact over the whole range of q, which
//    a test checks value by value.
//  - The product keeps 55 bits of the high word (52 of the mantissa, the
//    hidden bit, a rounding bit and the one the top bit may shift in); the
//    9 below them decide whether the truncation of 5^q can reach them: only
//    when they are all ones does the next word of 5^q matter.
//  - All-ones low bits after that are a possibly inexact product, except
//    where 5^q is exact in the table's 128 bits (0 <= q <= 55: 5^55 < 2^128)
//    or its reciprocal rounds so that they cannot arise (-27 <= q < 0:
//    5^27 < 2^64), as Lemire's paper shows.
//  - An exact tie w 10^q = (2m + 1) 2^(e-1) with 2m + 1 < 2^54 needs 5^q to
//    divide 2m + 1 for q > 0 (5^q < 2^54: q <= 23) and 5^-q (2m + 1) <= w <
//    2^64 for q < 0 (5^-q < 2^11: q >= -4).
inline constexpr int log2_10_q16 = 217706;
inline constexpr int kept_bits = 55;
inline constexpr std::uint64_t bits_below_kept = (std::uint64_t{1} << (64 - kept_bits)) - 1;  // 0x1FF
inline constexpr int exact_product_min_q = -27, exact_product_max_q = 55;
inline constexpr int tie_min_q = -4, tie_max_q = 23;
inline constexpr int mantissa_bits = 52;
inline constexpr int infinite_biased_exponent = 0x7FF;

// w * 10^q for w < 2^64, w != 0, -342 <= q <= 308, by the Eisel-Lemire
// method: the top bits of w * 5^q from a 128-bit truncation of 5^q.  The
// truncation error is less than one unit of the low word, so when the bits
// below the 55 that decide the rounding are not all ones the product is
// exact enough; a result below the normal range, or an ambiguous product
// outside the exponents where that is known not to happen, is left to the
// exact conversion (false).
inline bool eisel_lemire(std::uint64_t w, int q, std::uint64_t& bits) {
  assert(w != 0 && q >= pow5::smallest && q <= pow5::largest);
  const int lz = std::countl_zero(w);
  w <<= lz;
  const std::uint64_t* p5 = pow5::table[q - pow5::smallest];
  u128 first = static_cast<u128>(w) * p5[0];
  auto high = static_cast<std::uint64_t>(first >> 64);
  auto low = static_cast<std::uint64_t>(first);
  if ((high & bits_below_kept) == bits_below_kept) {  // the low bits may matter: take the next word
    const auto second = static_cast<std::uint64_t>((static_cast<u128>(w) * p5[1]) >> 64);
    low += second;
    if (low < second) ++high;
  }
  if (low == ~std::uint64_t{0} && (q < exact_product_min_q || q > exact_product_max_q)) return false;
  const int upper = static_cast<int>(high >> 63);
  // The mantissa, the hidden bit and one rounding bit: 54 bits.
  const int drop = upper + 64 - mantissa_bits - 3;
  std::uint64_t mantissa = high >> drop;
  int power2 = ((log2_10_q16 * q) >> 16) + 63 + upper - lz + 1023;
  if (power2 <= 0) return false;  // below the normal range
  // An exact tie can only arise for small |q|; round it to even.
  if (low <= 1 && q >= tie_min_q && q <= tie_max_q && (mantissa & 3) == 1 && (mantissa << drop) == high) {
    mantissa &= ~std::uint64_t{1};
  }
  mantissa += mantissa & 1;
  mantissa >>= 1;
  if (mantissa >= (std::uint64_t{2} << mantissa_bits)) {  // rounded up to the next power of two
    mantissa = std::uint64_t{1} << mantissa_bits;
    ++power2;
  }
  if (power2 >= infinite_biased_exponent) return false;  // beyond the range of a double
  bits = (mantissa & ~(std::uint64_t{1} << mantissa_bits)) | (static_cast<std::uint64_t>(power2) << mantissa_bits);
  return true;
}

// The value stage: w * 10^q with its sign, for w < 2^64; false when the
// exact conversion must decide.
inline bool to_double(const DecimalParts& d, double& v) {
  const std::uint64_t w = d.w;
  const int q = d.q;
  const bool negative = d.negative;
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

// Seventeen digits at p with a point after the first, second or third one:
// their value in w and the place of the point; false for any other text.
// Reads 18 bytes from p.  A point after the first digit (every number with
// an exponent, and the plain ones below ten) is a branch of its own: a
// column of a saved state keeps its magnitude from line to line, which the
// processor foresees.
[[gnu::always_inline]] inline bool seventeen_digits(const char* p, std::uint64_t& w, int& point) {
  // The digits without the point: the first eight from two loads, one
  // byte apart, merged at the point; the next eight lie past it.
  std::uint64_t first;
  if (p[1] == '.') {
    point = 1;
    first = (load8(p) & 0xFF) | (load8(p + 1) & ~std::uint64_t{0xFF});
  } else {
    point = p[2] == '.' ? 2 : 3;
    if (p[point] != '.') return false;
    const std::uint64_t before = (std::uint64_t{1} << (8 * point)) - 1;
    first = (load8(p) & before) | (load8(p + 1) & ~before);
  }
  const std::uint64_t second = load8(p + 9);
  const auto seventeenth = static_cast<unsigned char>(p[17] - '0');
  if (!sixteen_digit_value(first, second, w) || seventeenth > 9) return false;
  w = w * 10 + seventeenth;
  return true;
}

// An exponent E or e, a sign and three digits in the first five bytes of
// tail (in memory order), and its value.
struct Exponent {
  unsigned complete;  // 1 if the five bytes are one, else 0
  int value;          // when complete
};
[[gnu::always_inline]] inline Exponent exponent_at(std::uint64_t tail) {
  const auto sign_char = static_cast<unsigned>(tail >> 8) & 0xFF;
  const auto exponent_digits = static_cast<std::uint32_t>(tail >> 16) & 0xFFFFFF;
  const unsigned marked = ((tail | 0x20) & 0xFF) == 'e' ? 1 : 0;
  // '+' and '-' are 43 and 45: 44 - c is the sign, and c - 43 is 0 or 2.
  const unsigned signed_ = ((sign_char - 43) & ~2u) == 0 ? 1 : 0;
  const unsigned three_digits = (((exponent_digits + 0x464646) | (exponent_digits - 0x303030)) & 0x808080) == 0 ? 1 : 0;
  const std::uint32_t e = exponent_digits - 0x303030;
  const auto magnitude = static_cast<int>(100 * (e & 0xFF) + 10 * ((e >> 8) & 0xFF) + (e >> 16));
  return {marked & signed_ & three_digits, magnitude * (44 - static_cast<int>(sign_char))};
}

// The form the simulation's own writer gives every value, for an entry
// known to be length bytes long: a minus sign or none, seventeen or
// eighteen digits with a point after the first, second or third, then
// (E|e)(+|-)ddd or nothing.  Where an eighteenth digit and an exponent stand
// follows from the length (17 or 18 digits and the point, and five more for
// an exponent), so only the characters are checked.  Reads
// fixed_entry_lookahead bytes from p.  Inlined, so that a caller that needs
// no value loses the digits' arithmetic.
inline constexpr int fixed_entry_lookahead = 32;
[[gnu::always_inline]] inline bool parse_fixed_entry(const char* p, int length, DecimalParts& f) {
  // The sign is data too: its value is hidden from the optimizer, which
  // would otherwise give the negative numbers a path of their own.
  unsigned negative = *p == '-' ? 1 : 0;
  __asm__("" : "+r"(negative));
  p += negative;
  const auto characters = static_cast<unsigned>(length) - negative;
  const unsigned exponent_form = characters >= 23 ? 1 : 0;
  const unsigned eighteen = characters - 5 * exponent_form - 18;  // wraps around below 18
  if (eighteen > 1) return false;
  std::uint64_t w;
  int point;
  if (!seventeen_digits(p, w, point)) return false;
  // Whether an eighteenth digit and an exponent stand there are branches:
  // a column of a saved state keeps its form from line to line, which the
  // processor foresees, and the entries without them skip their checks.
  if (eighteen != 0) {
    const auto eighteenth = static_cast<unsigned char>(p[18] - '0');
    if (eighteenth > 9) return false;
    w = w * 10 + eighteenth;
  }
  int exponent = 0;
  if (exponent_form != 0) {
    const Exponent x = exponent_at(load8(p + 18 + eighteen));
    if (x.complete == 0) return false;
    exponent = x.value;
  }
  const int fraction_digits = 17 + static_cast<int>(eighteen) - point;
  f = {w, exponent - fraction_digits, negative != 0};
  return true;
}

// The fine files' own number text, for an entry known to be the length
// bytes at p: a minus sign or none, one digit, a point, four digits, then E
// with a signed two-digit exponent or a signed three-digit exponent alone.
// Five significant digits m and an exponent e give m * 10^(e - 4).  Reads
// fine_entry_lookahead bytes from p.  Without its sign the form is ten
// characters long, and whether E stands before the exponent's sign tells
// where each part lies, so the characters are checked in two words rather
// than one by one.
inline constexpr int fine_entry_lookahead = 16;
inline bool parse_fine_entry(const char* p, int length, DecimalParts& d) {
  const bool negative = *p == '-';
  p += negative ? 1 : 0;
  if (length - (negative ? 1 : 0) != 10) return false;
  // Digits at bytes 0 and 2 to 5 of the first word, the point at byte 1;
  // bytes 6 to 9 hold "E" and a sign and two digits, or a sign and three.
  // The bytes that are no digits are checked on their own and replaced by
  // '0', so that the digits are checked as eight_digits checks them: a
  // byte below '0' would make the test of the next byte borrow.
  const std::uint64_t head = load8(p);
  std::uint32_t tail;
  std::memcpy(&tail, p + 6, 4);
  const bool marked = (tail & 0xFF) == 'E';
  const std::uint32_t sign = marked ? (tail >> 8) & 0xFF : tail & 0xFF;
  const std::uint64_t head_digits = (head & 0x0000FFFFFFFF00FF) | 0x3030000000003000;
  const std::uint64_t kept = marked ? 0xFFFF0000 : 0xFFFFFF00;
  const std::uint64_t tail_digits = (tail & kept) | (0x3030303030303030 & ~kept);
  if (((head >> 8) & 0xFF) != '.' || (sign != '+' && sign != '-') || !eight_digits(head_digits) ||
      !eight_digits(tail_digits)) {
    return false;
  }
  const auto digit = [&](int i) { return static_cast<int>(p[i] - '0'); };
  const int m = digit(0) * 10000 + digit(2) * 1000 + digit(3) * 100 + digit(4) * 10 + digit(5);
  const int exponent = (marked ? 0 : digit(7) * 100) + digit(8) * 10 + digit(9);
  d = {static_cast<std::uint64_t>(m), (sign == '-' ? -exponent : exponent) - 4, negative};
  return true;
}

// Tiers 1 and 2 of the chain (numbers/convert.h), for it and for their own
// tests: each form's parse and the one value stage, true with the value in
// v if the entry of length bytes at p has the form and the value stage can
// decide, false otherwise.
[[gnu::always_inline]] inline bool fixed_form_decimal(const char* p, int length, double& v) {
  DecimalParts d;
  return parse_fixed_entry(p, length, d) && to_double(d, v);
}
[[gnu::always_inline]] inline bool fine_form_decimal(const char* p, int length, double& v) {
  DecimalParts d;
  return parse_fine_entry(p, length, d) && to_double(d, v);
}

}  // namespace decimal_detail

}  // namespace regrid2x
