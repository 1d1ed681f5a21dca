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
// one applies, and the two exponent texts (columns 8 to 11).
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

// The text of every four digits 0000 to 9999, the first in the first byte
// of memory: one load gives all four.
consteval std::array<std::uint32_t, 10000> make_four_digit_text() {
  std::array<std::uint32_t, 10000> t{};
  for (std::uint32_t i = 0; i < 10000; ++i) {
    const std::uint32_t d[4] = {i / 1000, i / 100 % 10, i / 10 % 10, i % 10};
    std::uint32_t word = 0;
    for (int c = 0; c < 4; ++c) {
      const std::uint32_t byte = '0' + d[c];
      word |= std::endian::native == std::endian::little ? byte << (8 * c) : byte << (8 * (3 - c));
    }
    t[i] = word;
  }
  return t;
}
inline constexpr std::array<std::uint32_t, 10000> four_digit_text = make_four_digit_text();

// The leading digit of n, and the text of the four after it.
struct LeadAndDigits {
  std::uint32_t lead;
  std::uint32_t digits;  // the text of the four digits after it, in memory order
};
constexpr LeadAndDigits digit_text(std::uint32_t n) {
  // n / 10^4 from one multiplication, exact for every n of five digits
  // (which a test checks one by one): 429497 = ceil(2^32 / 10^4), and n
  // 429497 / 2^32 exceeds n / 10^4 by n 0.2704 / 2^32 < 6.3e-6 for n < 10^5,
  // less than the 10^-4 that separates n / 10^4 from the next integer.
  const auto lead = static_cast<std::uint32_t>((n * std::uint64_t{429497}) >> 32);
  return {lead, four_digit_text[n - lead * 10000]};
}


// The text of a normal v, or false when it cannot decide.  The scale is
// within 2^-57 of 10^(4-e) * 2^(q+64+35) (a 64-bit rounding of a power
// within 2^-63), so the high word h of the product lies within t * 2^35 *
// 2^-57 + 1 < 1.03 of t * 2^35 for t < 10^5.  Is t more than two units of h
// away from a rounding boundary N + 1/2?  Then h + 2^34 has the same whole
// part as t + 1/2 does; otherwise (every exact tie included) it is left to
// the exact path, as are a carry to 100000 and a threshold one unit off.
inline bool fast_text(double v, char* out) {
  __extension__ typedef unsigned __int128 u128;
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const auto biased = static_cast<unsigned>((bits >> 52) & 0x7FF);
  // biased - 1 wraps around for biased 0: one unsigned comparison keeps
  // 1 <= biased <= 0x7FE, the normal values.
  if (biased - 1 >= 0x7FE) return false;  // zero, subnormal, infinite, NaN
  const std::uint64_t mant = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const Binade& b = binades[biased];
  const unsigned up = mant >= b.threshold ? 1 : 0;
  const auto high = static_cast<std::uint64_t>((static_cast<u128>(mant) * b.scale[up]) >> 64);
  const std::uint64_t rounded = high + (std::uint64_t{1} << (fast_shift - 1));
  const std::uint64_t below_boundary = rounded & ((std::uint64_t{1} << fast_shift) - 1);
  const std::uint64_t N = rounded >> fast_shift;
  // Unsigned wrap-around again: the first test keeps 2 <= below_boundary <=
  // 2^fast_shift - 3 (more than two units from the boundary on either
  // side), the second 10000 <= N < 100000 (five digits, no carry).
  if (below_boundary - 2 > (std::uint64_t{1} << fast_shift) - 5 || N - 10000 >= 90000) return false;

  const auto [lead, digits] = digit_text(static_cast<std::uint32_t>(N));
  const char sign = (bits >> 63) != 0 ? '-' : ' ';
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t word = static_cast<std::uint64_t>(static_cast<unsigned char>(sign)) |
                               static_cast<std::uint64_t>('0' + lead) << 8 |
                               std::uint64_t{'.'} << 16 | static_cast<std::uint64_t>(digits) << 24;
    std::memcpy(out, &word, 8);  // its last byte is the exponent's place
  } else {
    out[0] = sign;
    out[1] = static_cast<char>('0' + lead);
    out[2] = '.';
    std::memcpy(out + 3, &digits, 4);
  }
  std::memcpy(out + 7, b.exponent[up], 4);
  return true;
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
  if (!scitext_detail::fast_text(v, out)) [[unlikely]] scitext_detail::exact_text(v, out);
}
SciText scitext(double v);

}  // namespace regrid2x
