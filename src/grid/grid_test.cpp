// Grid coordinates and the boundary layer of the coarse fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fields/fields.h"
#include "grid/fillbounds.h"
#include "grid/makegrids.h"

namespace {

using namespace regrid2x;

// Each test gets its own arrays with the coordinates set; the fields are still all zero until the
// test fills them.
struct Grids : ::testing::Test {
  Fields a;
  void SetUp() override {
    allocfields(a);
    makegrids(a.X, a.Z, a.X_U, a.Z_W, a.X2, a.Z2, a.X_U2, a.Z_W2);
  }
};

TEST(Fields, ExtentsAndLayout) {
  Fields a;
  allocfields(a);
  EXPECT_EQ(a.W.ni(), 514);
  EXPECT_EQ(a.W.nk(), 129);
  EXPECT_EQ(a.U.ni(), 513);
  EXPECT_EQ(a.U.nk(), 130);
  EXPECT_EQ(a.TEMP.ni(), 514);
  EXPECT_EQ(a.TEMP.nk(), 130);
  EXPECT_EQ(a.MU.ni(), 514);
  EXPECT_EQ(a.MU.nk(), 130);
  EXPECT_EQ(a.W2.ni(), 1026);
  EXPECT_EQ(a.W2.nk(), 257);
  EXPECT_EQ(a.U2.ni(), 1025);
  EXPECT_EQ(a.U2.nk(), 258);
  EXPECT_EQ(a.TEMP2.ni(), 1026);
  EXPECT_EQ(a.TEMP2.nk(), 258);
  EXPECT_EQ(a.X.size(), 514);
  EXPECT_EQ(a.X_U.size(), 513);
  EXPECT_EQ(a.Z.size(), 130);
  EXPECT_EQ(a.Z_W.size(), 129);
  EXPECT_EQ(a.X2.size(), 1026);
  EXPECT_EQ(a.X_U2.size(), 1025);
  EXPECT_EQ(a.Z2.size(), 258);
  EXPECT_EQ(a.Z_W2.size(), 257);
  // With 513 values a level, U(513, 1) sits at offset 512 and U(1, 2) at 513.
  EXPECT_EQ(&a.U(1, 2), &a.U(513, 1) + 1) << "i varies fastest, no gaps";
  for (std::size_t n = 0; n < a.ALPHA.size(); ++n) ASSERT_EQ(a.ALPHA.data()[n], 0.0);
  freefields(a);
  EXPECT_EQ(a.TEMP2.data(), nullptr);
}

// Arrays of a coarse field's size share huge pages: each starts zeroed and
// apart from the others, also after the chunks that held earlier ones were
// given back in any order, the one being filled first.
TEST(Fields, ArraysThatSharePagesStayApart) {
  for (int round = 0; round < 3; ++round) {
    std::vector<FieldArray> fields;
    // At 514 x 130 doubles an array takes about 535 kB, so three fit in a 2 MiB chunk and a fourth
    // does not: the seven spread over three chunks as 3, 3 and 1. The growing nk gives each block
    // a different size.
    for (int n = 0; n < 7; ++n) fields.emplace_back(514, 130 + n);
    for (std::size_t n = 0; n < fields.size(); ++n) {
      FieldArray& f = fields[n];
      ASSERT_TRUE(std::all_of(f.data(), f.data() + f.size(), [](double v) { return v == 0.0; }));
      // All arrays are filled before any is checked, so that a block overlapping an earlier one
      // would spoil its values. Starting from 1 keeps the marks distinct from fresh zeros.
      std::fill(f.data(), f.data() + f.size(), static_cast<double>(n + 1));
    }
    for (std::size_t n = 0; n < fields.size(); ++n) {
      const FieldArray& f = fields[n];
      const double mine = static_cast<double>(n + 1);
      ASSERT_TRUE(std::all_of(f.data(), f.data() + f.size(), [&](double v) { return v == mine; })) << n;
    }
    if (round == 0) {
      while (!fields.empty()) fields.pop_back();  // the last chunk first
    } else {
      // The first erase shifts the later arrays down, so the second takes the one made fifth (n =
      // 4): one block goes from each of the two full chunks, which must stay mapped for the
      // others. The rest go with the vector at the end of the round.
      fields.erase(fields.begin() + 1);
      fields.erase(fields.begin() + 3);
    }
  }
}

// Every expected value is a multiple of 1/512, which a double holds exactly, hence EXPECT_EQ
// without a tolerance. X starts half a cell outside the domain, at -0.00390625, whereas Z starts
// and ends on the walls themselves.
TEST_F(Grids, CoordinateValues) {
  const struct {
    const CoordArray& c;
    int index;
    double value;
  } cases[] = {
      {a.X, 1, -0.00390625},  {a.X, 2, 0.00390625},      {a.X, 513, 3.99609375},    {a.X, 514, 4.00390625},
      {a.Z, 1, 0.0},          {a.Z, 2, 0.00390625},      {a.Z, 129, 0.99609375},    {a.Z, 130, 1.0},
      {a.X_U, 1, 0.0},        {a.X_U, 2, 0.0078125},     {a.X_U, 512, 3.9921875},   {a.X_U, 513, 4.0},
      {a.Z_W, 1, 0.0},        {a.Z_W, 128, 0.9921875},   {a.Z_W, 129, 1.0},         {a.X2, 1, -0.001953125},
      {a.X2, 2, 0.001953125}, {a.X2, 1025, 3.998046875}, {a.X2, 1026, 4.001953125}, {a.Z2, 1, 0.0},
      {a.Z2, 2, 0.001953125}, {a.Z2, 257, 0.998046875},  {a.Z2, 258, 1.0},          {a.X_U2, 1024, 3.99609375},
      {a.X_U2, 1025, 4.0},    {a.Z_W2, 256, 0.99609375}, {a.Z_W2, 257, 1.0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.c(c.index), c.value) << "index " << c.index;
  // EXPECT_EQ takes -0.0 for 0.0, so the sign of the zeros needs a check of its own.
  EXPECT_FALSE(std::signbit(a.X_U(1)) || std::signbit(a.Z(1)) || std::signbit(a.Z2(1)));
}

TEST_F(Grids, RelationsHoldExactly) {
  EXPECT_EQ(a.X(514) - a.X(2), 4.0);
  EXPECT_EQ(a.X(513) - a.X(1), 4.0);
  EXPECT_EQ(a.X2(1026) - a.X2(2), 4.0);
  EXPECT_EQ(a.X2(1025) - a.X2(1), 4.0);
  for (int i = 1; i <= 513; ++i) {
    EXPECT_EQ(a.X_U(i), (a.X(i) + a.X(i + 1)) / 2);
    // Coarse face i is fine face 2i - 1: the last, 513, is 1025. Coarse centre i lies between fine
    // centres 2i - 2 and 2i - 1, a quarter of a coarse cell (0.0078125 / 4) from each.
    EXPECT_EQ(a.X_U2(2 * i - 1), a.X_U(i));
    EXPECT_EQ(a.X2(2 * i - 1), a.X(i) + 0.001953125);
    // For i = 1 the left fine centre would have index 0, outside the 1-based array.
    if (i >= 2) {
      EXPECT_EQ(a.X2(2 * i - 2), a.X(i) - 0.001953125);
    }
  }
  // The loop ends at 513, the extent of X_U; the last coarse centre has only its left fine centre,
  // 1026.
  EXPECT_EQ(a.X2(2 * 514 - 2), a.X(514) - 0.001953125);
  for (int k = 1; k <= 129; ++k) EXPECT_EQ(a.Z_W2(2 * k - 1), a.Z_W(k));
  // The wall faces are left out: Z(1) is on the wall, so the mean of Z(1) and Z(2) is 0.001953125,
  // not Z_W(1) = 0.
  for (int k = 2; k <= 128; ++k) EXPECT_EQ(a.Z_W(k), (a.Z(k) + a.Z(k + 1)) / 2);
  for (int k = 2; k <= 129; ++k) {
    EXPECT_EQ(a.Z2(2 * k - 1), a.Z(k) + 0.001953125);
    EXPECT_EQ(a.Z2(2 * k - 2), a.Z(k) - 0.001953125);
  }
  EXPECT_EQ(a.Z2(2), (a.Z(1) + a.Z(2)) / 2);
  EXPECT_EQ(a.Z2(257), (a.Z(129) + a.Z(130)) / 2);
  for (const CoordArray* c : {&a.X, &a.Z, &a.X_U, &a.Z_W, &a.X2, &a.Z2, &a.X_U2, &a.Z_W2}) {
    for (int i = 2; i <= c->size(); ++i) ASSERT_LT((*c)(i - 1), (*c)(i));
  }
}

TEST_F(Grids, BoundaryLayer) {
  // Interiors as the readers leave them: distinct values everywhere.
  auto fill = [](FieldArray& f, double base) {
    // As i stays below 1000, no two points of a field share a value, and the differing bases tell
    // the fields apart.
    for (int k = 1; k <= f.nk(); ++k)
      for (int i = 1; i <= f.ni(); ++i) f(i, k) = base + i + 1000.0 * k;
  };
  fill(a.TEMP, 0.5);
  fill(a.U, 0.25);
  fill(a.W, 0.125);
  fill(a.ALPHA, 0.0625);
  fill(a.PRESS, 0.03125);
  fill(a.MU, 0.015625);
  // A FieldArray owns its block through a unique_ptr and cannot be copied, so the values are taken
  // one by one.
  const FieldArray W_before = [&] {
    FieldArray c(a.W.ni(), a.W.nk());
    for (int k = 1; k <= a.W.nk(); ++k)
      for (int i = 1; i <= a.W.ni(); ++i) c(i, k) = a.W(i, k);
    return c;
  }();
  fillbounds(a.TEMP, a.U, a.W, a.ALPHA, a.PRESS, a.MU);

  for (int i = 1; i <= 514; ++i) {
    EXPECT_EQ(a.TEMP(i, 1), 1.0);
    EXPECT_EQ(a.TEMP(i, 130), 0.0);
    EXPECT_FALSE(std::signbit(a.TEMP(i, 130)));
  }
  for (int k = 1; k <= 130; ++k) {
    EXPECT_EQ(a.TEMP(1, k), a.TEMP(513, k));
    EXPECT_EQ(a.TEMP(514, k), a.TEMP(2, k));
  }
  EXPECT_EQ(a.TEMP(1, 1), 1.0);
  EXPECT_EQ(a.TEMP(514, 130), 0.0);
  for (int i = 1; i <= 513; ++i) {
    EXPECT_EQ(a.U(i, 1), a.U(i, 2));
    EXPECT_EQ(a.U(i, 130), a.U(i, 129));
  }
  // The fill gives 2001.25 and 2513.25 here; a periodic copy applied to U by mistake would make
  // them equal.
  EXPECT_NE(a.U(1, 2), a.U(513, 2)) << "nothing makes the end columns of U equal";
  for (int k = 1; k <= 129; ++k) {
    EXPECT_EQ(a.W(1, k), a.W(513, k));
    EXPECT_EQ(a.W(514, k), a.W(2, k));
    for (int i = 2; i <= 513; ++i) ASSERT_EQ(a.W(i, k), W_before(i, k));
  }
  // ALPHA, PRESS, MU: zero gradient at the walls, then periodic in x, the
  // corners from the wall rows.
  for (const FieldArray* f : {&a.ALPHA, &a.PRESS, &a.MU}) {
    for (int i = 2; i <= 513; ++i) {
      EXPECT_EQ((*f)(i, 1), (*f)(i, 2));
      EXPECT_EQ((*f)(i, 130), (*f)(i, 129));
    }
    for (int k = 1; k <= 130; ++k) {
      EXPECT_EQ((*f)(1, k), (*f)(513, k));
      EXPECT_EQ((*f)(514, k), (*f)(2, k));
    }
    // The corner holds only if the wall rows are filled before the columns: (1, 1) copies (513,
    // 1), which by then has the value of (513, 2). In the other order it would keep the fill's
    // value for row 1.
    EXPECT_EQ((*f)(1, 1), (*f)(513, 2));
    EXPECT_EQ((*f)(514, 130), (*f)(2, 129));
  }
  EXPECT_EQ(a.ALPHA(7, 9), 0.0625 + 7 + 9000.0) << "interiors unchanged";
}

}  // namespace
