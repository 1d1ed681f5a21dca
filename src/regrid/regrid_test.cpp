// interpgen2d and the regridding plan.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include "base/fpmode.h"
#include "fields/fields.h"
#include "grid/fillbounds.h"
#include "grid/makegrids.h"
#include "regrid/interpfields.h"
#include "regrid/interpgen2d.h"
#include "support/referenceinterp.h"

namespace {

using namespace regrid2x;
using testing_support::reference_interpgen2d;

CoordArray coords(std::initializer_list<double> v) {
  CoordArray c(static_cast<int>(v.size()));
  int i = 1;
  for (double x : v) c(i++) = x;
  return c;
}

template <class F>
FieldArray field(const CoordArray& x, const CoordArray& z, F f) {
  FieldArray a(x.size(), z.size());
  for (int k = 1; k <= z.size(); ++k)
    for (int i = 1; i <= x.size(); ++i) a(i, k) = f(x(i), z(k), i, k);
  return a;
}

// Unlike ==, this tells -0.0 from +0.0 and lets a NaN equal another of the same bits.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

TEST(Interpgen2d, SameBitsAsTheRulesNodeByNode) {
  std::mt19937_64 random(99);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Ascending coordinates with repeats, targets on source nodes, beyond
  // both ends, finer and coarser steps, now and then a NaN or -0.0.
  auto grid = [&](int n, const CoordArray* on) {
    CoordArray c(n);
    double at = u(random) - 0.5;
    for (int i = 1; i <= n; ++i) {
      const double r = u(random);
      // A jump to a source node brings in the copy and line rules, which need a target exactly on
      // a source coordinate. It may go backwards, so the values are sorted at the end.
      if (on != nullptr && r < 0.3)
        at = (*on)(1 + static_cast<int>(random() % on->size()));
      else if (r < 0.35) {
      }  // a repeat
      else
        at += u(random) * (r < 0.9 ? 0.3 : 2.0);
      c(i) = at;
      if (r > 0.995) c(i) = nan;
      if (at == 0 && r > 0.5) c(i) = -0.0;
    }
    std::sort(c.data(), c.data() + n, [](double a, double b) { return a < b; });
    return c;
  };
  for (int trial = 0; trial < 400; ++trial) {
    const int nx = 2 + static_cast<int>(random() % 12), nz = 2 + static_cast<int>(random() % 12);
    const CoordArray x = grid(nx, nullptr), z = grid(nz, nullptr);
    const CoordArray x2 = grid(1 + static_cast<int>(random() % 40), &x);
    const CoordArray z2 = grid(1 + static_cast<int>(random() % 40), &z);
    FieldArray f(nx, nz);
    for (std::size_t n = 0; n < f.size(); ++n) {
      // About one value in a hundred is a NaN or an infinity. These show whether a node on a
      // source node is really copied: weighting its neighbours by zero would give 0 * INFINITY, a
      // NaN.
      f.data()[n] = u(random) < 0.01 ? (random() & 1 ? nan : INFINITY) : u(random) * 200 - 100;
    }
    const FieldArray expected = reference_interpgen2d(f, x, z, x2, z2);
    const FieldArray got = interpgen2d(f, x, z, x2, z2);
    // Any NaN for a NaN: which of two NaN operands an operation passes on
    // follows the operand order the compiler picks, and the fine files
    // write every NaN alike.
    for (std::size_t n = 0; n < got.size(); ++n) {
      const double g = got.data()[n], e = expected.data()[n];
      ASSERT_TRUE(std::isnan(e) ? std::isnan(g) : same_bits(g, e))
          << "trial " << trial << " element " << n << ": " << got.data()[n] << " vs " << expected.data()[n];
    }
    // Swept in parts of its rows, cut at random, in any order: the same
    // bits as the whole sweep, the rows past its end zero as well.
    FieldArray parts(x2.size(), z2.size());
    // Neighbouring cuts bound one part, rows cuts[c] + 1 to cuts[c + 1]: cuts 0, 3, 3, 10 give
    // rows 4..10, then nothing for the repeated 3, then rows 1..3.
    std::vector<int> cuts = {0, z2.size()};
    for (int c = static_cast<int>(random() % 4); c > 0; --c)
      cuts.push_back(static_cast<int>(random() % (z2.size() + 1)));
    std::sort(cuts.begin(), cuts.end());
    // From the last part to the first, so each part must find its own z bracket by passing over
    // the rows before it; no earlier part has been swept.
    for (std::size_t c = cuts.size() - 1; c-- > 0;) {
      if (cuts[c] < cuts[c + 1]) interpgen2d(parts, f, x, z, x2, z2, {cuts[c] + 1, cuts[c + 1]});
    }
    for (std::size_t n = 0; n < got.size(); ++n) {
      ASSERT_TRUE(same_bits(parts.data()[n], got.data()[n])) << "trial " << trial << " element " << n;
    }
  }
}

TEST(Interpgen2d, ThreeByThreeSource) {
  const CoordArray x = coords({0, 1, 2}), z = coords({0, 1, 2});
  // The field is 10 x + z + 0.125, which bilinear weights reproduce, and the numbers are exact in
  // binary, so == will do. At x = 0.25, z = 0.75 the weights w11, w21, w22, w12 are 0.1875,
  // 0.0625, 0.1875, 0.5625, and the sum is 2.5 + 0.75 + 0.125 = 3.375.
  const FieldArray f = field(x, z, [](double, double, int i, int k) { return 10.0 * (i - 1) + (k - 1) + 0.125; });
  const FieldArray r = interpgen2d(f, x, z, coords({0, 0.25, 1, 2}), coords({0, 0.75, 2}));
  ASSERT_EQ(r.ni(), 4);
  ASSERT_EQ(r.nk(), 3);
  const double expected[4][3] = {
      {0.125, 0.875, 2.125}, {2.625, 3.375, 4.625}, {10.125, 10.875, 12.125}, {20.125, 20.875, 22.125}};
  for (int i = 1; i <= 4; ++i)
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(r(i, k), expected[i - 1][k - 1]) << i << "," << k;
}

TEST(Interpgen2d, CutOffsAndEmptyTargets) {
  const CoordArray x = coords({0, 1, 2}), z = coords({0, 1, 2});
  const FieldArray f = field(x, z, [](double, double, int, int) { return 1.0; });
  EXPECT_EQ(interpgen2d(f, x, z, coords({}), z).size(), 0u);
  EXPECT_EQ(interpgen2d(f, x, z, x, coords({})).size(), 0u);
  // Compared by bits, so that a -0.0 fails: what the sweep does not reach must be +0.0.
  auto all_zero = [](const FieldArray& r) {
    for (std::size_t n = 0; n < r.size(); ++n)
      if (!same_bits(r.data()[n], 0.0)) return false;
    return true;
  };
  EXPECT_TRUE(all_zero(interpgen2d(f, x, z, coords({-0.5, 1}), z))) << "x2(1) below x(1)";
  EXPECT_TRUE(all_zero(interpgen2d(f, x, z, coords({2.5, 3}), z))) << "x2(1) above x(nx)";
  EXPECT_TRUE(all_zero(interpgen2d(f, x, z, x, coords({2.5})))) << "z2(1) above z(nz)";

  // The last target in each direction lies inside the source but follows one beyond it: x = 2.5
  // ends each row before x = 1 is reached, and z = 3 ends the sweep before z = 1.
  const FieldArray r = interpgen2d(f, x, z, coords({0, 2, 2.5, 1}), coords({0, 2, 3, 1}));
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(r(1, k), 1.0);
    EXPECT_EQ(r(2, k), 1.0) << "equal to the last source x: computed";
    EXPECT_EQ(r(3, k), 0.0);
    EXPECT_EQ(r(4, k), 0.0) << "beyond the cut-off the row stays zero";
  }
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(r(i, 3), 0.0) << "rows from the first above z(nz) stay zero";
    EXPECT_EQ(r(i, 4), 0.0);
  }
}

TEST(Interpgen2d, BracketLag) {
  {
    // The x bracket moves by one source node per target at most. For x = 3.5 it goes only from [0,
    // 1] to [1, 2], where the squares are 1 and 4, and the weights -1.5 and 2.5 give -1.5 + 10 =
    // 8.5, not 12.25.
    const CoordArray x = coords({0, 1, 2, 3, 4, 5}), z = coords({0, 1});
    const FieldArray f = field(x, z, [](double xv, double, int, int) { return xv * xv; });
    const FieldArray r = interpgen2d(f, x, z, coords({0.5, 3.5}), coords({0.5}));
    EXPECT_EQ(r(1, 1), 0.5);
    EXPECT_EQ(r(2, 1), 8.5) << "extrapolated from the cell [1, 2]";
  }
  {
    // The z bracket is tested at each node, so one row can use two. At z = 2.5 the first node
    // moves it to [1, 2], giving -0.5 * 1 + 1.5 * 4 = 5.5, the second to [2, 3], giving 0.5 * 4 +
    // 0.5 * 9 = 6.5.
    const CoordArray x = coords({0, 1}), z = coords({0, 1, 2, 3});
    const FieldArray f = field(x, z, [](double, double zv, int, int) { return zv * zv; });
    const FieldArray r = interpgen2d(f, x, z, coords({0.5, 0.75}), coords({0.5, 2.5}));
    EXPECT_EQ(r(1, 1), 0.5);
    EXPECT_EQ(r(2, 1), 0.5);
    EXPECT_EQ(r(1, 2), 5.5) << "cell [1, 2], extrapolated";
    EXPECT_EQ(r(2, 2), 6.5) << "the z bracket moved at the second node";
  }
}

TEST(Interpgen2d, NaNTargetsAndSignedZero) {
  const CoordArray x = coords({0, 1, 2}), z = coords({0, 1, 2});
  const FieldArray f = field(x, z, [](double, double, int i, int k) { return i == 2 && k == 2 ? -0.0 : 1.0 * i * k; });
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The NaN target neither ends the row nor moves the bracket, since each comparison with it is
  // false: [0, 1] still serves x = 1, and 1.5 then moves it to [1, 2].
  const FieldArray r = interpgen2d(f, x, z, coords({0, nan, 1, 1.5}), coords({0.5, 1}));
  for (int k = 1; k <= 2; ++k) EXPECT_TRUE(std::isnan(r(2, k))) << k;
  EXPECT_EQ(r(3, 1), 0.5 * 2 + 0.5 * -0.0) << "the sweep goes on past a NaN";
  EXPECT_TRUE(same_bits(r(3, 2), -0.0)) << "a copy keeps the sign of zero";
  EXPECT_EQ(r(4, 2), 0.5 * -0.0 + 0.5 * 6.0) << "the NaN moved no bracket";
}

TEST(Interpgen2d, RejectsSourcesTooSmall) {
  const CoordArray x = coords({0}), z = coords({0, 1});
  // First a source of one column, which has no cell, then three columns with only two x
  // coordinates, where x(nx) would lie past the end.
  EXPECT_THROW(interpgen2d(FieldArray(1, 2), x, z, x, z), std::invalid_argument);
  EXPECT_THROW(interpgen2d(FieldArray(3, 2), coords({0, 1}), z, x, z), std::invalid_argument);
}

struct Plan : ::testing::Test {
  Fields a;
  void SetUp() override {
    allocfields(a);
    makegrids(a.X, a.Z, a.X_U, a.Z_W, a.X2, a.Z2, a.X_U2, a.Z_W2);
  }
  void fill_all(double v) {
    for (FieldArray* f : {&a.TEMP, &a.ALPHA, &a.PRESS, &a.MU, &a.U, &a.W})
      for (std::size_t n = 0; n < f->size(); ++n) f->data()[n] = v;
  }
  // Smooth but irregular values, boundary layers included.
  void fill_irregular() {
    // seed gives each field its own frequency along x, so a fine field computed from the wrong
    // coarse one would not match.
    int seed = 0;
    for (FieldArray* f : {&a.TEMP, &a.ALPHA, &a.PRESS, &a.MU, &a.U, &a.W}) {
      ++seed;
      for (int k = 1; k <= f->nk(); ++k)
        for (int i = 1; i <= f->ni(); ++i) (*f)(i, k) = std::sin(0.37 * i * seed + 0.11 * k) / 3.0;
    }
  }
};

// Weights that do not sum to exactly one would show here, and so would a node the sweep does not
// reach, which holds 0.0.
TEST_F(Plan, OnesStayExactlyOne) {
  fill_all(1.0);
  interpfields(a);
  for (const FieldArray* f : {&a.TEMP2, &a.ALPHA2, &a.PRESS2, &a.MU2, &a.U2, &a.W2})
    for (std::size_t n = 0; n < f->size(); ++n) ASSERT_EQ(f->data()[n], 1.0) << n;
}

TEST_F(Plan, WhatTheApplicationsProduce) {
  fill_irregular();
  interpfields(a);
  // Odd fine columns lie on the coarse u-points, and the first and last fine rows on the coarse
  // ones, so U2 must be a copy there.
  for (int j = 1; j <= 513; ++j) {
    ASSERT_TRUE(same_bits(a.U2(2 * j - 1, 1), a.U(j, 1)));
    ASSERT_TRUE(same_bits(a.U2(2 * j - 1, 258), a.U(j, 130)));
  }
  // Fine row 2m - 1 lies on coarse row m, so W2 is interpolated along x alone. Fine columns 1 and
  // 2 both lie between coarse columns 1 and 2, a quarter and three quarters of the way: weights
  // 0.75 and 0.25, then 0.25 and 0.75.
  for (int i = 1; i <= 1026; ++i) {
    const int j = (i + 1) / 2;
    for (int m = 1; m <= 129; ++m) {
      const double expected =
          i % 2 == 1 ? 0.75 * a.W(j, m) + 0.25 * a.W(j + 1, m) : 0.25 * a.W(j, m) + 0.75 * a.W(j + 1, m);
      ASSERT_TRUE(same_bits(a.W2(i, 2 * m - 1), expected)) << i << "," << m;
    }
  }
  // Interior cell-centred values: the bilinear weights, each a product of two
  // differences over D, summed in their fixed order.
  for (int k = 3; k <= 256; ++k) {
    const int m = (k + 1) / 2 + 1;  // coarse rows m - 1, m bracket fine row k
    for (int i = 3; i <= 1024; ++i) {
      const int j = (i + 1) / 2 + 1;  // coarse columns j - 1, j bracket fine column i
      const double xl = a.X(j - 1), xh = a.X(j), zl = a.Z(m - 1), zh = a.Z(m);
      const double xt = a.X2(i), zt = a.Z2(k);
      // Strictly inside the cell, neither the copy nor the line rule applies, so the formula below
      // is the one node_values uses.
      ASSERT_TRUE(xl < xt && xt < xh && zl < zt && zt < zh) << i << "," << k;
      const double D = (xh - xl) * (zh - zl);
      const double w11 = ((xh - xt) * (zh - zt)) / D, w21 = ((xt - xl) * (zh - zt)) / D;
      const double w22 = ((xt - xl) * (zt - zl)) / D, w12 = ((xh - xt) * (zt - zl)) / D;
      const double expected =
          ((w11 * a.MU(j - 1, m - 1) + w21 * a.MU(j, m - 1)) + w22 * a.MU(j, m)) + w12 * a.MU(j - 1, m);
      ASSERT_TRUE(same_bits(a.MU2(i, k), expected)) << i << "," << k;
    }
  }
  // TEMP2 rows 1 and 258 depend on the wall rows alone; row 2 on rows 1 and 2.
  FieldArray before(1026, 258);
  for (std::size_t n = 0; n < before.size(); ++n) before.data()[n] = a.TEMP2.data()[n];
  // Coarse rows 1, 2, 129 and 130 keep their values. Fine row 4 draws on coarse rows 2 and 3, so
  // it alone of the rows checked must change.
  for (int i = 1; i <= 514; ++i) {
    for (int k = 3; k <= 128; ++k) a.TEMP(i, k) += 1.0;
  }
  interpfields(a);
  for (int i = 1; i <= 1026; ++i) {
    ASSERT_EQ(a.TEMP2(i, 1), before(i, 1));
    ASSERT_EQ(a.TEMP2(i, 258), before(i, 258));
    ASSERT_EQ(a.TEMP2(i, 2), before(i, 2));
    ASSERT_NE(a.TEMP2(i, 4), before(i, 4));
  }
  // Fine column 8 draws on coarse columns 4 and 5, so its row 2 sees this change; fine row 1 lies
  // on coarse row 1 and does not.
  a.TEMP(5, 2) += 1.0;
  interpfields(a);
  EXPECT_NE(a.TEMP2(8, 2), before(8, 2)) << "row 2 lies half-way between rows 1 and 2";
  EXPECT_EQ(a.TEMP2(8, 1), before(8, 1));
}

// Under flush-to-zero, products below the normal range are zero: a field of
// tiny normal values regrids to zeros except where a value is copied.
TEST_F(Plan, RunsInFlushToZeroMode) {
  fill_all(1e-308);
  // The mode covers the first sweep alone and is put back before the checks, so the second
  // interpfields takes the same input without it.
  const unsigned previous = set_flush_to_zero();
  interpfields(a);
  restore_fp_mode(previous);
  EXPECT_EQ(a.U2(1, 1), 1e-308) << "a copy";
  EXPECT_EQ(a.U2(1, 2), 0.0) << "half of 1e-308 is below the normal range";
  EXPECT_EQ(a.TEMP2(500, 100), 0.0);
  EXPECT_EQ(a.W2(500, 100), 0.0);
  interpfields(a);
  EXPECT_GT(a.TEMP2(500, 100), 0.0) << "without the mode the same products are subnormal";
}

}  // namespace
