#include "numbers/scitext.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

namespace regrid2x {
namespace {

// 128-bit integers, a GCC and Clang extension.
__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;

// 10^p ~ mant * 2^exp2 with 2^63 <= mant < 2^64, correctly rounded for
// p >= 0 and within 2^-181 before rounding for p < 0, so in all cases
// |mant * 2^exp2 / 10^p - 1| < 2^-63.
struct Pow10 {
  std::uint64_t mant;
  int exp2;
};

constexpr int pow10_min = -330;
constexpr int pow10_max = 340;
constexpr int pow10_count = pow10_max - pow10_min + 1;

consteval std::array<Pow10, pow10_count> make_pow10_table() {
  std::array<Pow10, pow10_count> table{};
  // Non-negative powers, exactly, in 64-bit limbs (10^340 < 2^1130).
  std::uint64_t big[18] = {1};
  int len = 1;
  for (int p = 0; p <= pow10_max; ++p) {
    if (p > 0) {
      std::uint64_t carry = 0;
      for (int l = 0; l < len; ++l) {
        const u128 x = static_cast<u128>(big[l]) * 10 + carry;
        big[l] = static_cast<std::uint64_t>(x);
        carry = static_cast<std::uint64_t>(x >> 64);
      }
      if (carry != 0) big[len++] = carry;
    }
    const int bits = 64 * (len - 1) + static_cast<int>(std::bit_width(big[len - 1]));
    const int shift = bits - 64;
    Pow10 entry{};
    if (shift <= 0) {
      entry = {big[0] << -shift, shift};
    } else {
      auto bit_at = [&](int pos) -> std::uint64_t { return (big[pos / 64] >> (pos % 64)) & 1; };
      std::uint64_t top = 0;
      for (int b = bits - 1; b >= shift; --b) top = (top << 1) | bit_at(b);
      entry = {top, shift};
      if (bit_at(shift - 1) != 0) {
        entry.mant += 1;
        if (entry.mant == 0) entry = {std::uint64_t{1} << 63, shift + 1};
      }
    }
    table[p - pow10_min] = entry;
  }
  // Negative powers: 1 divided by 10 again and again in 192-bit precision,
  // each step truncating by less than 2^-191 relative.
  std::uint64_t r[3] = {0, 0, std::uint64_t{1} << 63};  // r * 2^e = 1
  int e = -191;
  for (int n = 1; n <= -pow10_min; ++n) {
    u128 rem = 0;
    for (int l = 2; l >= 0; --l) {
      const u128 x = (rem << 64) | r[l];
      r[l] = static_cast<std::uint64_t>(x / 10);
      rem = x % 10;
    }
    while ((r[2] >> 63) == 0) {
      r[2] = (r[2] << 1) | (r[1] >> 63);
      r[1] = (r[1] << 1) | (r[0] >> 63);
      r[0] <<= 1;
      --e;
    }
    Pow10 entry{r[2] + (r[1] >> 63), e + 128};
    if (entry.mant == 0) entry = {std::uint64_t{1} << 63, e + 129};
    table[-n - pow10_min] = entry;
  }
  return table;
}

constexpr std::array<Pow10, pow10_count> pow10_table = make_pow10_table();

// floor(b * log10(2)) for the binary exponents of all doubles: 78913 =
// floor(log10(2) * 2^18), checked over the whole range below.
constexpr int floor_log10_pow2(int b) { return (b * 78913) >> 18; }

consteval bool floor_log10_pow2_is_exact() {
  // log10(2) to 19 decimals; the error of that product is far below the
  // distance of b * log10(2) from the nearest integer in this range.
  for (int b = -1200; b <= 1100; ++b) {
    const i128 scaled = static_cast<i128>(b) * 3010299956639811952;
    const i128 one = static_cast<i128>(1000000000) * 10000000000;
    i128 fl = scaled / one;
    if (scaled % one != 0 && scaled < 0) --fl;
    if (fl != floor_log10_pow2(b)) return false;
  }
  return true;
}
static_assert(floor_log10_pow2_is_exact());

// Binades [2^b, 2^(b+1)) of the normalised values, b = q + 52.
constexpr int binade_min = -1074;
constexpr int binade_max = 1023;

// For each binade, the smallest mantissa whose value reaches 10^(e+1), e =
// floor(b log10 2), or 2^53 where none does; so the value's own exponent is
// e, plus one from that mantissa on.  Taken from the approximate powers, a
// threshold may be off by one mantissa unit, which the scaling catches.
consteval std::array<std::uint64_t, binade_max - binade_min + 1> make_thresholds() {
  std::array<std::uint64_t, binade_max - binade_min + 1> t{};
  for (int b = binade_min; b <= binade_max; ++b) {
    const Pow10 p = pow10_table[floor_log10_pow2(b) + 1 - pow10_min];
    const int down = (b - 52) - p.exp2;  // mantissa = p.mant / 2^down
    std::uint64_t m = std::uint64_t{1} << 53;
    if (down > 0 && down < 64) {
      m = static_cast<std::uint64_t>((static_cast<u128>(p.mant) + ((u128{1} << down) - 1)) >> down);
    }
    t[b - binade_min] = m < (std::uint64_t{1} << 53) ? m : std::uint64_t{1} << 53;
  }
  return t;
}

constexpr auto next_power_threshold = make_thresholds();

// The exponent part of the text, columns 8 to 11, for e = -324 .. 309.
constexpr int exponent_min = -324;
consteval std::array<std::array<char, 4>, 309 - exponent_min + 1> make_exponents() {
  std::array<std::array<char, 4>, 309 - exponent_min + 1> t{};
  for (int e = exponent_min; e <= 309; ++e) {
    const int m = e < 0 ? -e : e;
    const char sign = e < 0 ? '-' : '+';
    auto& x = t[e - exponent_min];
    if (m <= 99) {
      x = {'E', sign, static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10)};
    } else {
      x = {sign, static_cast<char>('0' + m / 100), static_cast<char>('0' + m / 10 % 10),
           static_cast<char>('0' + m % 10)};
    }
  }
  return t;
}

constexpr auto exponent_text = make_exponents();

// A value as mant * 2^q with 2^52 <= mant < 2^53.
struct Binary {
  std::uint64_t mant;
  int q;
};

// The five significant digits N (10000 <= N < 100000, or 100000 before the
// carry) and the decimal exponent e of a value.
struct Digits {
  std::uint32_t N;
  int e;
};

// Just enough of an unsigned big integer for the exact comparison.
class Big {
 public:
  explicit Big(std::uint64_t v) : limb_{static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)}, len_(2) {}

  void multiply(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (int l = 0; l < len_; ++l) {
      const std::uint64_t x = static_cast<std::uint64_t>(limb_[l]) * m + carry;
      limb_[l] = static_cast<std::uint32_t>(x);
      carry = x >> 32;
    }
    if (carry != 0) {
      assert(len_ < limbs);
      limb_[len_++] = static_cast<std::uint32_t>(carry);
    }
  }
  void multiply_pow5(int n) {
    for (; n >= 13; n -= 13) multiply(1220703125);  // 5^13
    std::uint32_t rest = 1;
    for (; n > 0; --n) rest *= 5;
    multiply(rest);
  }
  void shift_left(int bits) {
    const int words = bits / 32, rest = bits % 32;
    if (rest != 0) multiply(std::uint32_t{1} << rest);
    if (words == 0) return;
    assert(len_ + words <= limbs);
    for (int l = len_ - 1; l >= 0; --l) limb_[l + words] = limb_[l];
    for (int l = 0; l < words; ++l) limb_[l] = 0;
    len_ += words;
  }
  friend int compare(const Big& a, const Big& b) {
    const int n = a.len_ > b.len_ ? a.len_ : b.len_;
    for (int l = n - 1; l >= 0; --l) {
      const std::uint32_t x = l < a.len_ ? a.limb_[l] : 0;
      const std::uint32_t y = l < b.len_ ? b.limb_[l] : 0;
      if (x != y) return x < y ? -1 : 1;
    }
    return 0;
  }

 private:
  static constexpr int limbs = 48;  // 1536 bits; the comparison needs under 900
  std::uint32_t limb_[limbs] = {};
  int len_;
};

// Exact path, taken rarely: is 2t = mant * 2^(q+1) * 10^p below, at or above 2N + 1, with
// p = 4 - e?  Ties go to the even N.
[[gnu::noinline, gnu::cold]] std::uint32_t exact_round(Binary b, int e, std::uint32_t N) {
  const int p = 4 - e;
  Big lhs(b.mant);
  Big rhs(2 * static_cast<std::uint64_t>(N) + 1);
  if (p >= 0) {
    lhs.multiply_pow5(p);
  } else {
    rhs.multiply_pow5(-p);
  }
  const int two = b.q + 1 + p;
  if (two >= 0) {
    lhs.shift_left(two);
  } else {
    rhs.shift_left(-two);
  }
  const int c = compare(lhs, rhs);
  if (c < 0) return N;
  if (c > 0) return N + 1;
  return (N % 2 == 0) ? N : N + 1;
}

// The scaled value t' = m * 10^p as computed from the table, from the high
// word of the 128-bit product: whole part and the fraction as a 64-bit
// fixed-point number (t' = whole + frac / 2^64), the low word dropped.
struct Scaled {
  std::uint64_t whole;
  std::uint64_t frac;
};

// With P = 10^p * 2^-exp2 * (1 + eps), |eps| < 2^-63, the product mant * P
// has about 100 fraction bits for the t' < 10^6 used here (95 <= sh <= 107,
// so both shifts below stay within the word); the high word keeps at least
// 31 of them.
Scaled scaled(Binary b, int p) {
  const Pow10 P = pow10_table[p - pow10_min];
  const auto high = static_cast<std::uint64_t>((static_cast<u128>(b.mant) * P.mant) >> 64);
  const int sh = -(b.q + P.exp2);
  return {high >> (sh - 64), high << (128 - sh)};
}

// Fast path: t = m * 10^(4-e) and its rounding.  |t' - t| < t * 2^-63 <
// 10^5 * 2^-63 < 2^-46, which is 2^18 units of frac; the dropped low word
// and the dropped bits of the high word cost less than 2^33 units more
// (2^-31 of t').  So when frac lies more than 2^34 away from 2^63 (one
// half), t lies on the same side of the half as t', and the rounding is
// decided.  (Near an integer floor(t') may be one less than floor(t), but
// both round to the same integer.)  Otherwise the exact path decides.
Digits five_digits(Binary b) {
  const int binade = b.q + 52;
  int e = floor_log10_pow2(binade) + (b.mant >= next_power_threshold[binade - binade_min] ? 1 : 0);
  Scaled s = scaled(b, 4 - e);
  if (s.whole >= 100000) [[unlikely]] {  // a threshold one unit too high
    ++e;
    s = scaled(b, 4 - e);
  }
  constexpr std::uint64_t half = std::uint64_t{1} << 63;
  constexpr std::uint64_t margin = std::uint64_t{1} << 34;
  // Up or down is data, so it is an add, not a branch; only the rare
  // undecided case branches.
  auto N = static_cast<std::uint32_t>(s.whole) + (s.frac > half ? 1 : 0);
  if (s.frac - (half - margin) <= 2 * margin) [[unlikely]] {
    N = exact_round(b, e, static_cast<std::uint32_t>(s.whole));  // t is near floor(t) + 1/2
  }
  if (N == 100000) [[unlikely]] {
    N = 10000;
    ++e;
  }
  return {N, e};
}

// The fast path's table, one entry per biased exponent E of the normal
// values (q = E - 1075, binade b = q + 52, e0 = floor(b log10 2)): for the
// exponents e0 and e0 + 1, the scale round(10^(4-e) * 2^(q+64+fast_shift))
// and the exponent text; and the threshold that picks between them.
consteval std::array<scitext_detail::Binade, 2048> make_binades() {
  // E = 0 and E = 2047 keep scales of zero: fast_text leaves their values
  // to the exact path.
  std::array<scitext_detail::Binade, 2048> table{};
  for (int E = 1; E <= 2046; ++E) {
    const int q = E - 1075, b = q + 52;
    const int e0 = floor_log10_pow2(b);
    scitext_detail::Binade& entry = table[E];
    entry.threshold = next_power_threshold[b - binade_min];
    for (int up = 0; up < 2; ++up) {
      const Pow10 P = pow10_table[4 - (e0 + up) - pow10_min];
      // P.mant * 2^(P.exp2 + k) with k = q + 64 + fast_shift; the scale
      // lies in [2^56, 2^64), so this is a right shift by 0 to 7 bits.
      const int down = -(P.exp2 + q + 64 + scitext_detail::fast_shift);
      if (down < 0 || down > 8) throw "scale out of range";
      const u128 rounded = (static_cast<u128>(P.mant) + (down > 0 ? u128{1} << (down - 1) : 0)) >> down;
      if (rounded >> 64 != 0 || rounded < (u128{1} << 56)) throw "scale out of range";
      entry.scale[up] = static_cast<std::uint64_t>(rounded);
      const auto& text = exponent_text[e0 + up - exponent_min];
      for (int c = 0; c < 4; ++c) entry.exponent[up][c] = text[c];
    }
  }
  return table;
}

}  // namespace

namespace scitext_detail {

constinit const std::array<Binade, 2048> binades = make_binades();

void exact_text(double v, char* out) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const bool negative = (bits >> 63) != 0;
  const auto biased = static_cast<unsigned>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  Binary b{};
  if (biased - 1 < 0x7FE) [[likely]] {  // normal: 1 <= biased <= 0x7FE, by unsigned wrap-around
    b = {fraction | (std::uint64_t{1} << 52), static_cast<int>(biased) - 1075};
  } else if (biased == 0x7FF) {
    const char* const text = fraction != 0 ? "        NaN" : negative ? "  -Infinity" : "   Infinity";
    std::memcpy(out, text, 11);  // NOLINT(bugprone-not-null-terminated-result): 11 characters, no terminator
    return;
  } else if (fraction == 0) {
    std::memcpy(out, " 0.0000E+00", 11);  // NOLINT(bugprone-not-null-terminated-result): 11 characters, no terminator
    return;
  } else {  // below the normal range: normalise
    const int lead = std::countl_zero(fraction) - 11;
    b = {fraction << lead, -1074 - lead};
  }
  const Digits d = five_digits(b);

  // Written straight to out: a text assembled on the stack and copied would
  // make every load of it wait for its byte stores.
  signed_digit_text(d.N, negative ? 1 : 0, out);
  std::memcpy(&out[7], exponent_text[d.e - exponent_min].data(), 4);
}

}  // namespace scitext_detail

SciText scitext(double v) {
  SciText t;
  scitext(v, t.data());
  return t;
}

}  // namespace regrid2x
