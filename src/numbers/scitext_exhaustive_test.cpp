// Every rounding boundary of the number text: for every decimal exponent of
// the range of a double and every five digits m, the midpoint
// M = (m + 1/2) 10^(e-4) between the texts of m and m + 1 (at m = 99999 the
// end of the decade), and the doubles next to it: the one nearest M, and
// its neighbours on either side, in both signs.  The expected text comes
// from the test's own oracle, which rounds with std::to_chars.  (The
// number text's fast path declines within two units of its scaled
// boundary; the doubles next to every boundary are where it could err.)
#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#include "numbers/scitext.h"
#include "support/parallel.h"
#include "support/scitext_oracle.h"

namespace {

using namespace testing_support;

constexpr int lowest_exponent = -324, highest_exponent = 308;

std::string text(double v) {
  char t[11];
  regrid2x::scitext(v, t);
  return std::string(t, sizeof t);
}

// v and -v, finite and positive, against the oracle.
void expect_text(double v, Findings& wrong) {
  const std::string o = scitext_oracle(v);
  if (text(v) != o) wrong.add(std::to_string(v) + ": " + text(v) + " instead of " + o);
  std::string negative = o;
  negative[0] = '-';
  if (text(-v) != negative) wrong.add(std::to_string(-v) + ": " + text(-v));
}

TEST(SciTextExhaustive, EveryRoundingBoundary) {
  constexpr int exponents = highest_exponent - lowest_exponent + 1;
  Findings wrong;
  std::atomic<std::size_t> boundaries{0}, doubles{0};
  for_each_item(exponents, [&](std::size_t item) {
    const int e = lowest_exponent + static_cast<int>(item);
    std::size_t here = 0;
    for (int m = 10000; m <= 99999; ++m) {
      // M as a decimal text: the digits of m, then 5, times 10^(e-5).
      char s[32];
      char* end = std::to_chars(s, s + 6, m * 10 + 5).ptr;
      *end++ = 'e';
      end = std::to_chars(end, s + sizeof s, e - 5).ptr;
      double nearest;
      if (std::from_chars(s, end, nearest).ec != std::errc()) continue;  // beyond or below the range
      ++here;
      // The double nearest M lies on one side of it, or is M (and then its
      // text has the even digit): its neighbour on the other side is the
      // nearest there.  Which side the oracle tells, by the digits it gives.
      const std::string o = scitext_oracle(nearest);
      const int digits = (o[1] - '0') * 10000 + std::stoi(o.substr(3, 4));
      const double other = std::nextafter(nearest, digits == m ? std::numeric_limits<double>::infinity() : 0.0);
      for (const double v : {nearest, other}) {
        if (v > 0 && std::isfinite(v)) expect_text(v, wrong);
      }
    }
    boundaries += here;
    doubles += 4 * here;
  });
  EXPECT_EQ(wrong.count(), 0u) << wrong.first();
  std::printf("%zu boundaries, %zu texts\n", boundaries.load(), doubles.load());
  EXPECT_GT(boundaries.load(), std::size_t{56} * 1000 * 1000) << "633 exponents of 90000 midpoints, less the ends";
}

// The ends of the normal and the subnormal range, and of the doubles.
TEST(SciTextExhaustive, EndsOfTheRange) {
  using limits = std::numeric_limits<double>;
  Findings wrong;
  for (const double end : {limits::denorm_min(), limits::min(), limits::max()}) {
    for (double v = end, n = 0; n < 64 && std::isfinite(v); ++n, v = std::nextafter(v, limits::infinity())) {
      expect_text(v, wrong);
    }
    for (double v = end, n = 0; n < 64 && v > 0; ++n, v = std::nextafter(v, 0.0)) expect_text(v, wrong);
  }
  EXPECT_EQ(wrong.count(), 0u) << wrong.first();
}

}  // namespace
