// The scientific number text of the fine files.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace regrid2x {

using SciText = std::array<char, 11>;

namespace scitext_detail {

// For the normal values of one binary exponent: the scales for the two
// decimal exponents its values can have, the mantissa from which the larger
// one applies, and the two exponent texts (columns 8 to 11).  The entries
// of the exponents of zero, subnormal, infinite and NaN values are all
// zero.
struct Binade {
  std::uint64_t threshold;
  std::uint64_t scale[2];
  char exponent[2][4];
};

// The scaled value t = v * 10^(4-e) comes out of the high word of
// mant * scale as a fixed-point number with this many fraction bits.
inline constexpr int fast_shift = 35;

extern const std::array<Binade, 2048> binades;  // by biased exponent

// The text of any double, exactly; the path for what the fast one leaves.
void exact_text(double v, char* out);

// The texts "sd.d" of a sign position and every two digits 10 to 99 (a
// leading digit, the point and the digit after it), by the two digits and
// then the sign bit; and "ddd" of every three digits 000 to 999, in four
// bytes of which the last is spare.  Small enough to stay in the nearest
// cache.
consteval std::array<std::array<char, 4>, 200> make_lead_text() {
  std::array<std::array<char, 4>, 200> t{};
  for (std::size_t i = 10; i < 100; ++i) {
    for (std::size_t negative = 0; negative < 2; ++negative) {
      t[2 * i + negative] = {negative != 0 ? '-' : ' ', static_cast<char>('0' + i / 10), '.',
                             static_cast<char>('0' + i % 10)};
    }
  }
  return t;
}
consteval std::array<std::array<char, 4>, 1000> make_three_digit_text() {
  std::array<std::array<char, 4>, 1000> t{};
  for (int i = 0; i < 1000; ++i) {
    t[static_cast<std::size_t>(i)] = {static_cast<char>('0' + i / 100), static_cast<char>('0' + i / 10 % 10),
                                      static_cast<char>('0' + i % 10), ' '};
  }
  return t;
}
inline constexpr std::array<std::array<char, 4>, 200> lead_text = make_lead_text();
inline constexpr std::array<std::array<char, 4>, 1000> three_digit_text = make_three_digit_text();

// The text "sd.dddd" of n, 10000 <= n < 100000, with the sign position of
// negative ("-" or a blank), into out[0..6]; stores a spare byte into
// out[7] as well, for the caller to overwrite.
inline void signed_digit_text(std::uint32_t n, unsigned negative, char* out) {
  // n / 1000 from one multiplication, exact for every n of five digits
  // (which a test checks one by one): 67109 = ceil(2^26 / 1000), and n 67109
  // / 2^26 exceeds n / 1000 by n 0.136 / 2^26 < 2.1e-4 for n < 10^5, less
  // than the 10^-3 that separates n / 1000 from the next integer.
  const auto head = static_cast<std::uint32_t>((n * std::uint64_t{67109}) >> 26);
  std::memcpy(out, lead_text[2 * head + negative].data(), 4);
  std::memcpy(out + 4, three_digit_text[n - head * 1000].data(), 4);
}

// The text of v, or false when it cannot decide.  The scale is within
// 2^-57 of 10^(4-e) * 2^(q+64+35) (a 64-bit rounding of a power within
// 2^-63), so the high word h of the product lies within t * 2^35 * 2^-57 +
// 1 < 1.03 of t * 2^35 for t < 10^5.  Is t more than two units of h away
// from a rounding boundary N + 1/2?  Then h + 2^34 has the same whole part
// as t + 1/2 does; otherwise (every exact tie included) it is left to the
// exact path, as are a carry to 100000 and a threshold one unit off.  Zero,
// subnormal, infinite and NaN values find a scale of zero, so N = 0, which
// the test of five digits leaves to the exact path too.
inline bool fast_text(double v, char* out) {
  __extension__ typedef unsigned __int128 u128;
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const auto biased = static_cast<unsigned>((bits >> 52) & 0x7FF);
  const std::uint64_t mant = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const Binade& b = binades[biased];
  // Which of the two exponents applies is a branch, each side with the rest
  // of the work: a column of the fine files keeps its magnitude from line to
  // line, which the processor foresees.  (Values that cross a power of ten
  // at random, value after value, cost a misprediction each: noise around
  // 10.0 renders slower than a smooth field.)
  const auto finish = [&](std::uint64_t scale, const char* exponent) {
    const auto high = static_cast<std::uint64_t>((static_cast<u128>(mant) * scale) >> 64);
    const std::uint64_t rounded = high + (std::uint64_t{1} << (fast_shift - 1));
    const std::uint64_t below_boundary = rounded & ((std::uint64_t{1} << fast_shift) - 1);
    const std::uint64_t N = rounded >> fast_shift;
    // Unsigned wrap-around: the first test keeps 2 <= below_boundary
    // <= 2^fast_shift - 3 (more than two units from the boundary on either
    // side), the second 10000 <= N < 100000 (five digits, no carry).
    if (below_boundary - 2 > (std::uint64_t{1} << fast_shift) - 5 || N - 10000 >= 90000) return false;
    signed_digit_text(static_cast<std::uint32_t>(N), static_cast<unsigned>(bits >> 63), out);
    std::memcpy(out + 7, exponent, 4);
    return true;
  };
  if (mant >= b.threshold) return finish(b.scale[1], b.exponent[1]);
  return finish(b.scale[0], b.exponent[0]);
}

}  // namespace scitext_detail

// The 11-character text of v: a sign position ("-" or a blank), five
// significant digits of the exact value of v rounded to nearest with ties to
// even ("d.dddd"), then "E" with a signed two-digit exponent, or for
// |exponent| >= 100 the signed three-digit exponent without the "E".  Zero of
// either sign is " 0.0000E+00"; NaN is "        NaN", infinities
// "   Infinity" and "  -Infinity".  Depends on the bits of v alone, not on the
// floating-point mode.
inline void scitext(double v, char* out) {
  if (!scitext_detail::fast_text(v, out)) [[unlikely]]
    scitext_detail::exact_text(v, out);
}
SciText scitext(double v);

}  // namespace regrid2x
