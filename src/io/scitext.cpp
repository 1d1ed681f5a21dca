#include "io/scitext.h"

#include <bit>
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

constexpr int pow10_min = -310;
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
    const int bits = 64 * (len - 1) + std::bit_width(big[len - 1]);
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

// floor(b * log10(2)) for the binary exponents of all doubles.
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

// Fast path.  With t = m * 10^(4-e) and P = 10^(4-e) * 2^-exp2 (1 + eps),
// |eps| < 2^-63, the product mant * P is exact in 128 bits, so the scaled
// value t' it gives has |t' - t| < t * 2^-63 < 10^5 * 2^-63 < 2^-46.  Hence
// when the fraction of t' lies more than 2^-46 away from 1/2, t lies on the
// same side of the half as t', and the rounding is decided.  (Near an
// integer, floor(t') may be one less than floor(t), but both round to the
// same integer.)  Returns false when the fraction is too close to 1/2.
bool scaled_digits(Binary b, int e, std::uint32_t& N) {
  const Pow10 p = pow10_table[4 - e - pow10_min];
  const u128 product = static_cast<u128>(b.mant) * p.mant;
  const int sh = -(b.q + p.exp2);  // fraction bits of t', about 100
  const auto whole = static_cast<std::uint64_t>(product >> sh);
  const u128 fraction = product & ((static_cast<u128>(1) << sh) - 1);
  const u128 half = static_cast<u128>(1) << (sh - 1);
  const u128 margin = static_cast<u128>(1) << (sh - 46);
  if (fraction > half + margin) {
    N = static_cast<std::uint32_t>(whole + 1);
    return true;
  }
  if (fraction < half - margin) {
    N = static_cast<std::uint32_t>(whole);
    return true;
  }
  N = static_cast<std::uint32_t>(whole);  // floor(t), as the fraction is near 1/2
  return false;
}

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
    if (carry != 0) limb_[len_++] = static_cast<std::uint32_t>(carry);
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
  std::uint32_t limb_[48] = {};  // 1536 bits; the comparison needs under 900
  int len_;
};

// Exact path: is 2t = mant * 2^(q+1) * 10^p below, at or above 2N + 1, with
// p = 4 - e?  Ties go to the even N.
std::uint32_t exact_round(Binary b, int e, std::uint32_t N) {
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

Digits five_digits(Binary b) {
  int e = floor_log10_pow2(b.q + 52);  // e or e - 1 for the value's own e
  std::uint32_t N;
  bool decided = scaled_digits(b, e, N);
  if (N >= 100000) {
    ++e;
    decided = scaled_digits(b, e, N);
  }
  if (!decided) N = exact_round(b, e, N);
  if (N == 100000) {
    N = 10000;
    ++e;
  }
  return {N, e};
}

void put_digits(char* out, std::uint32_t value, int count) {
  for (int d = count - 1; d >= 0; --d) {
    out[d] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

SciText text_of(const char* s) {
  SciText t;
  std::memcpy(t.data(), s, t.size());
  return t;
}

}  // namespace

SciText scitext(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    if (fraction != 0) return text_of("        NaN");
    return text_of(negative ? "  -Infinity" : "   Infinity");
  }
  if (biased == 0 && fraction == 0) return text_of(" 0.0000E+00");

  Binary b{};
  if (biased == 0) {  // below the normal range: normalise
    const int lead = std::countl_zero(fraction) - 11;
    b = {fraction << lead, -1074 - lead};
  } else {
    b = {fraction | (std::uint64_t{1} << 52), biased - 1075};
  }
  const Digits d = five_digits(b);

  SciText t;
  t[0] = negative ? '-' : ' ';
  t[1] = static_cast<char>('0' + d.N / 10000);
  t[2] = '.';
  put_digits(&t[3], d.N % 10000, 4);
  const int magnitude = d.e < 0 ? -d.e : d.e;
  const char sign = d.e < 0 ? '-' : '+';
  if (magnitude <= 99) {
    t[7] = 'E';
    t[8] = sign;
    put_digits(&t[9], static_cast<std::uint32_t>(magnitude), 2);
  } else {
    t[7] = sign;
    put_digits(&t[8], static_cast<std::uint32_t>(magnitude), 3);
  }
  return t;
}

}  // namespace regrid2x
