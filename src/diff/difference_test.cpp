// The difference of two values and the tolerance tests, at the ends of the
// double range and where the rounded figure lies on the tolerance itself.
#include "diff/result/difference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace regrid2x::diff;

constexpr double tiny = std::numeric_limits<double>::denorm_min();  // 4.94e-324
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(Difference, FiguresAreCorrectlyRounded) {
  const struct {
    double a, b, abs, rel;
    const char* why;
  } cases[] = {
      {tiny, 0, tiny, 1, "the smallest subnormal against 0 is no zero difference"},
      {3 * tiny, 2 * tiny, tiny, 1.0 / 3, "subnormals: no halving loses the last bit"},
      {1e308, -1e308, inf, 2, "beyond the largest double, the ratio is still 2"},
      {4, 3, 1, 0.25, "an exact ratio"},
      // Where the rounded difference, divided and rounded again, is one ulp
      // off the exact ratio (found by search against exact fractions).
      {0.5671821220562006, -0.00020689300218194157, 0.56739, 1.0003647734900951, "two roundings, one too low"},
      {0.6728502073543763, -0.00016524622554931016, 0.67302, 1.0002455914016866, "two roundings, one too high"},
      {0.7698087242248894, -1.2225453061213181e-14, 0.76981, 1.000000000000016, "a tiny value of the other sign"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.abs == inf || c.abs == tiny || c.abs == 1) {
      EXPECT_EQ(abs_difference(c.a, c.b), c.abs);
    } else {
      EXPECT_NEAR(abs_difference(c.a, c.b), c.abs, 1e-5);
    }
    EXPECT_EQ(rel_difference(c.a, c.b), c.rel);
    EXPECT_EQ(rel_difference(c.b, c.a), c.rel) << "symmetric";
  }
}

TEST(Difference, TolerancesAreTestedOnTheExactValues) {
  // 1 + 2^-54 + 2^-80 rounds to 1: the rounded figures sit on a tolerance
  // of 1 that the exact ones exceed.
  const double over_one = 0x1p-54 + 0x1p-80;
  const struct {
    double a, b, tolerance;
    bool abs, rel;
    const char* why;
  } cases[] = {
      {tiny, 0, 0, false, false, "a subnormal difference is beyond tolerance 0"},
      {1, -over_one, 1, false, false, "the difference rounds to the tolerance, and is beyond it"},
      {1, over_one, 1, true, true, "the same distance inwards"},
      {1e308, -1e308, 3, false, true, "a difference beyond the largest double, a ratio of 2"},
      {1e308, -1e308, 1.999, false, false, "a ratio of 2 beyond 1.999"},
      {4, 3, 0.25, false, true, "a ratio exactly on the tolerance"},
      {4, 3, std::nextafter(0.25, 0.0), false, false, "a ratio just beyond it"},
      {1, 0.5, 0.5, true, true, "a difference exactly on the tolerance"},
      {1, 0.5, std::nextafter(0.5, 0.0), false, false, "a difference just beyond it"},
      {3 * tiny, 2 * tiny, tiny, true, false, "on the smallest tolerance"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(within_abs(c.a, c.b, c.tolerance), c.abs);
    EXPECT_EQ(within_rel(c.a, c.b, c.tolerance), c.rel);
    EXPECT_EQ(within_abs(c.b, c.a, c.tolerance), c.abs) << "symmetric";
    EXPECT_EQ(within_rel(c.b, c.a, c.tolerance), c.rel) << "symmetric";
  }
}

}  // namespace
