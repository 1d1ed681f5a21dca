// The picture's scales: round ticks, and the quantile that sets a round
// trip's scale.
#include "drawing/scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using regrid2x::FieldArray;
using regrid2x::quantile_scale;
using regrid2x::round_ticks;

TEST(Scale, RoundTicks) {
  const struct {
    double lo, hi;
    std::vector<double> ticks;
    const char* why;
  } cases[] = {
      {0.0010328, 0.99897, {0.2, 0.4, 0.6, 0.8}, "TEMP's range: steps of 0.2"},
      {-62.827, 62.827, {-60, -40, -20, 0, 20, 40, 60}, "U's symmetric range: steps of 20"},
      {-1e-05, 1e-05, {-1e-05, -5e-06, 0, 5e-06, 1e-05}, "a round trip: ends that are ticks"},
      {2, 2, {2}, "a constant field: one tick"},
      {0.99026, 1.1097, {1, 1.02, 1.04, 1.06, 1.08, 1.1}, "ALPHA"},
  };
  // For the first case the width 0.998 starts the search at a step of 0.001. A step of 0.1 still
  // leaves nine ticks, so 0.2 is the first with at most seven, giving 0.2 to 0.8.
  for (const auto& c : cases) {
    const std::vector<double> got = round_ticks(c.lo, c.hi);
    // Fatal on a mismatch, since the loop below indexes both lists by the length of got.
    ASSERT_EQ(got.size(), c.ticks.size()) << c.why;
    for (std::size_t n = 0; n < got.size(); ++n)
      EXPECT_NEAR(got[n], c.ticks[n], 1e-12 * (1 + std::fabs(c.ticks[n]))) << c.why;
  }
}

TEST(Scale, QuantileLeavesAtMostOnePercentBeyond) {
  // 1000 points: 995 of size 1, five walls of size 50.
  FieldArray f(1000, 1);
  std::vector<int> cols, rows = {1};
  for (int i = 1; i <= 1000; ++i) {
    f(i, 1) = i <= 5 ? -50.0 : 1.0;
    cols.push_back(i);
  }
  // The edge is the 990th of 1000 sorted magnitudes, still a 1, as only five are larger.
  const auto s = quantile_scale(f, cols, rows, 0.99);
  EXPECT_EQ(s.hi, 1.0);
  EXPECT_TRUE(s.open) << "the walls lie beyond, in the end colours";
  // at() does not clamp: -50 / 1 stays -50.
  EXPECT_EQ(s.at(-50.0), -50.0) << "beyond the scale";
  // With equal magnitudes the largest equals the edge, so nothing lies beyond.
  f(1, 1) = f(2, 1) = f(3, 1) = f(4, 1) = f(5, 1) = 1.0;
  EXPECT_FALSE(quantile_scale(f, cols, rows, 0.99).open);
}

}  // namespace
