#include "diff/result/difference.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace regrid2x::diff {
namespace {

__extension__ typedef unsigned __int128 u128;

// a - b as the rounded difference and its rounding error, a - b = s + e
// exactly when s is finite: Knuth's two-sum of a and -b, six operations,
// none fused, with b_virtual = a - s standing for b.
struct TwoDiff {
  double s, e;
};
TwoDiff two_diff(double a, double b) {
  const double s = a - b;
  const double b_virtual = a - s;
  const double a_virtual = s + b_virtual;
  return {s, (a - a_virtual) - (b - b_virtual)};
}

// The ratio |a - b| / max(|a|, |b|) lies in [2^-54, 2] whenever a != b:
// two different doubles near m are at least half an ulp of m apart
// (2^-53 m), and values of opposite signs at least m.
constexpr double smallest_ratio = 0x1p-54;

// --- The exact path, for the few cases that rounding leaves undecided ---
//
// Every double is an integer multiple of 2^-1074 below 2^1024, so
// D = |a - b| x 2^1074 is an integer below 2^2099: 33 limbs of 64 bits,
// and room for 2^110 more.
constexpr int limbs = 36;
using Big = std::array<std::uint64_t, limbs>;  // little-endian

// |x| x 2^1074 as a mantissa and the shift that places it.
struct Scaled {
  std::uint64_t mantissa;
  int shift;
};
Scaled scaled(double x) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const auto exponent = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponent == 0) return {fraction, 0};                     // subnormal: fraction x 2^-1074
  return {fraction | (std::uint64_t{1} << 52), exponent - 1};  // (1.f x 2^52) x 2^(exponent - 1075)
}

Big big_of(Scaled v) {
  Big n{};
  const int limb = v.shift / 64, bit = v.shift % 64;
  n[static_cast<std::size_t>(limb)] = v.mantissa << bit;
  if (bit > 0) n[static_cast<std::size_t>(limb) + 1] = v.mantissa >> (64 - bit);
  return n;
}

// x + y, or x - y with x >= y.
Big sum(const Big& x, const Big& y) {
  Big r{};
  std::uint64_t carry = 0;
  for (std::size_t n = 0; n < limbs; ++n) {
    const u128 t = u128{x[n]} + y[n] + carry;
    r[n] = static_cast<std::uint64_t>(t);
    carry = static_cast<std::uint64_t>(t >> 64);
  }
  return r;
}
Big difference_of(const Big& x, const Big& y) {
  Big r{};
  std::uint64_t borrow = 0;
  for (std::size_t n = 0; n < limbs; ++n) {
    const std::uint64_t t = x[n] - y[n] - borrow;
    borrow = (x[n] < y[n] || (x[n] == y[n] && borrow != 0)) ? 1 : 0;
    r[n] = t;
  }
  return r;
}

// x x 2^by (by > 0), or x / 2^-by truncated, with sticky set when a bit
// that was not 0 is shifted out.
Big shifted(const Big& x, int by, bool& sticky) {
  Big r{};
  if (by >= 0) {
    const auto limb = static_cast<std::size_t>(by / 64);
    const int bit = by % 64;
    for (std::size_t n = limb; n < limbs; ++n) {
      std::uint64_t v = x[n - limb] << bit;
      if (bit > 0 && n > limb) v |= x[n - limb - 1] >> (64 - bit);
      r[n] = v;
    }
    return r;
  }
  const auto limb = static_cast<std::size_t>(-by / 64);
  const int bit = -by % 64;
  for (std::size_t n = 0; n < limb && n < limbs; ++n) sticky = sticky || x[n] != 0;
  if (bit > 0 && limb < limbs) sticky = sticky || (x[limb] << (64 - bit)) != 0;
  for (std::size_t n = 0; n + limb < limbs; ++n) {
    std::uint64_t v = x[n + limb] >> bit;
    if (bit > 0 && n + limb + 1 < limbs) v |= x[n + limb + 1] << (64 - bit);
    r[n] = v;
  }
  return r;
}

// The ratio t = |a - b| / max(|a|, |b|) as t x 2^110 = q + f, 0 <= f < 1:
// its integer part q (below 2^112, as t <= 2) and whether f > 0.
constexpr int ratio_bits = 110;
struct ExactRatio {
  u128 q;
  bool sticky;
};
// D = |a - b| x 2^1074, exactly.
Big exact_difference(double a, double b) {
  const Big x = big_of(scaled(a)), y = big_of(scaled(b));
  const bool a_larger = std::fabs(a) >= std::fabs(b);
  return std::signbit(a) != std::signbit(b) ? sum(x, y) : a_larger ? difference_of(x, y) : difference_of(y, x);
}

// The larger magnitude of a and b, scaled as D is.
Scaled larger_scaled(double a, double b) { return scaled(std::fabs(a) >= std::fabs(b) ? a : b); }

ExactRatio exact_ratio(double a, double b) {
  const Big d = exact_difference(a, b);
  // D x 2^110 / M, M = mantissa x 2^shift of the larger value.
  const Scaled m = larger_scaled(a, b);
  bool sticky = false;
  const Big n = shifted(d, ratio_bits - m.shift, sticky);
  // n / mantissa = t x 2^110 < 2^112 and mantissa < 2^53: n lies in its
  // three lowest limbs.
  for (std::size_t k = 3; k < limbs; ++k) assert(n[k] == 0);
  u128 remainder = 0;
  std::array<std::uint64_t, 3> q{};
  for (int k = 2; k >= 0; --k) {
    const u128 t = (remainder << 64) | n[static_cast<std::size_t>(k)];
    q[static_cast<std::size_t>(k)] = static_cast<std::uint64_t>(t / m.mantissa);
    remainder = t % m.mantissa;
  }
  assert(q[2] == 0);
  return {(u128{q[1]} << 64) | q[0], sticky || remainder != 0};
}

// --- Leading decimal digits, for the figures beside a tolerance ---

// x times a factor below 2^64.  x times the factor must lie below 2^2304.
Big times(const Big& x, std::uint64_t factor) {
  Big r{};
  std::uint64_t carry = 0;
  for (std::size_t n = 0; n < limbs; ++n) {
    const u128 t = u128{x[n]} * factor + carry;
    r[n] = static_cast<std::uint64_t>(t);
    carry = static_cast<std::uint64_t>(t >> 64);
  }
  assert(carry == 0);
  return r;
}

// x / divisor truncated, with sticky set when the remainder is not 0.
Big divided(const Big& x, std::uint64_t divisor, bool& sticky) {
  Big r{};
  u128 remainder = 0;
  for (std::size_t n = limbs; n-- > 0;) {
    const u128 t = (remainder << 64) | x[n];
    r[n] = static_cast<std::uint64_t>(t / divisor);
    remainder = t % divisor;
  }
  sticky = sticky || remainder != 0;
  return r;
}

// floor(x x 10^p / (2^e x m)) as decimal digits, and whether anything was
// cut; the quotient below 2^128.  Nested truncating divisions by integers
// give the truncation of the whole quotient.
LeadingDigits cut_digits(Big x, int p, int e, std::uint64_t m) {
  bool sticky = false;
  for (int left = p; left > 0; left -= 19) {
    std::uint64_t factor = 1;
    for (int n = 0; n < std::min(left, 19); ++n) factor *= 10;
    x = times(x, factor);
  }
  x = shifted(x, -e, sticky);
  if (m > 1) x = divided(x, m, sticky);
  for (int left = -p; left > 0; left -= 19) {
    std::uint64_t divisor = 1;
    for (int n = 0; n < std::min(left, 19); ++n) divisor *= 10;
    x = divided(x, divisor, sticky);
  }
  for (std::size_t n = 2; n < limbs; ++n) assert(x[n] == 0);
  u128 q = (u128{x[1]} << 64) | x[0];
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(q % 10)));
    q /= 10;
  } while (q != 0);
  return {digits, -p, sticky};
}

// The power of ten that brings v, near the value wanted, to about 36
// digits before the point: at least 35 and below 2^128 (3.4 x 10^38).
int scale_for(double v) { return 36 - static_cast<int>(std::floor(std::log10(v))); }

// q x 2^-110 with a sticky fraction, rounded to the nearest double, ties to
// even.  q >= 2^56, so 53 bits and a rounding bit lie within it.
double rounded(const ExactRatio& r) {
  int length = 0;
  for (u128 v = r.q; v != 0; v >>= 1) ++length;
  assert(length >= 55);
  const int drop = std::max(length - 53, 2);  // length - 53: the max only says so to the analyser
  auto mantissa = static_cast<std::uint64_t>(r.q >> drop);
  const bool half = ((r.q >> (drop - 1)) & 1) != 0;
  const bool beyond_half = (r.q & ((u128{1} << (drop - 1)) - 1)) != 0 || r.sticky;
  if (half && (beyond_half || (mantissa & 1) != 0)) ++mantissa;  // 2^53 at most, still exact
  return std::ldexp(static_cast<double>(mantissa), drop - ratio_bits);
}

// --- The fast path ---
//
// The ratio from the rounded difference, and whether that is the correctly
// rounded ratio: it is when the difference is exact (one rounding, by the
// division).  Where a - b overflows, a and b are both beyond 2^970 and
// their halves exact.
struct FastRatio {
  double value;
  bool exact_difference;
};
FastRatio fast_ratio(double a, double b) {
  const double m = std::fmax(std::fabs(a), std::fabs(b));
  TwoDiff d = two_diff(a, b);
  if (std::isinf(d.s)) {
    d = two_diff(a / 2, b / 2);
    return {std::fabs(d.s) / m * 2, d.e == 0};
  }
  return {std::fabs(d.s) / m, d.e == 0};
}

}  // namespace

double abs_difference(double a, double b) { return std::fabs(a - b); }

LeadingDigits abs_difference_digits(double a, double b) {
  const double rounded = std::fabs(a - b);
  const double near = std::isinf(rounded) ? std::numeric_limits<double>::max() : rounded;
  return cut_digits(exact_difference(a, b), scale_for(near), 1074, 1);
}

LeadingDigits rel_difference_digits(double a, double b) {
  const Scaled m = larger_scaled(a, b);
  return cut_digits(exact_difference(a, b), scale_for(rel_difference(a, b)), m.shift, m.mantissa);
}

LeadingDigits digits_of(double v) { return cut_digits(big_of(scaled(v)), scale_for(v), 1074, 1); }

double rel_difference(double a, double b) {
  const FastRatio f = fast_ratio(a, b);
  return f.exact_difference ? f.value : rounded(exact_ratio(a, b));
}

bool within_abs(double a, double b, double tolerance) {
  const TwoDiff d = two_diff(a, b);
  // Rounding is monotone and the tolerance a double: a rounded difference
  // below it (above it) comes from an exact one below it (above it).
  if (std::isinf(d.s)) return false;
  const double size = std::fabs(d.s);
  if (size != tolerance) return size < tolerance;
  // Exactly on it: the error decides, pointing inwards or outwards.
  return d.e == 0 || std::signbit(d.e) != std::signbit(d.s);
}

bool within_rel(double a, double b, double tolerance) {
  if (tolerance >= 2) return true;
  if (tolerance < smallest_ratio / 4) return false;
  const FastRatio f = fast_ratio(a, b);
  if (f.exact_difference) {
    // One rounding: monotone, decided unless the ratio rounds to the
    // tolerance itself.
    if (f.value != tolerance) return f.value < tolerance;
  } else {
    // Two roundings, each within 2^-53 of its value: the exact ratio lies
    // within 2^-51 of the figure, far inside these bounds.
    if (f.value <= tolerance * (1 - 0x1p-48)) return true;
    if (f.value >= tolerance * (1 + 0x1p-48)) return false;
  }
  // The tolerance, at least 2^-56 and below 2, is an integer multiple of
  // 2^-108: times 2^110 it is an integer below 2^111.
  const ExactRatio r = exact_ratio(a, b);
  const auto limit = static_cast<u128>(std::ldexp(tolerance, ratio_bits));
  return r.q < limit || (r.q == limit && !r.sticky);
}

}  // namespace regrid2x::diff
