#include "diff/difference.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>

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
ExactRatio exact_ratio(double a, double b) {
  const Scaled sa = scaled(a), sb = scaled(b);
  const Big x = big_of(sa), y = big_of(sb);
  const bool a_larger = std::fabs(a) >= std::fabs(b);
  const Big d = std::signbit(a) != std::signbit(b) ? sum(x, y) : a_larger ? difference_of(x, y) : difference_of(y, x);
  // D x 2^110 / M, M = mantissa x 2^shift of the larger value.
  const Scaled m = a_larger ? sa : sb;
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
