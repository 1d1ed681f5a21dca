// The regrid on every grid of the family, against a reference written from
// the rules alone: the coordinates of each grid, its boundary layer, and
// the interpolation node by node (support/referenceinterp.h), with none of
// the core's shortcuts.  Bit for bit, for smooth values and for NaN, the
// infinities, subnormals and -0.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "base/fpmode.h"
#include "base/stateid.h"
#include "driver/steps.h"
#include "fields/fields.h"
#include "fields/statefiles.h"
#include "support/extremevalues.h"
#include "support/referenceinterp.h"

namespace {

using namespace regrid2x;
using testing_support::reference_interpgen2d;
using testing_support::state_value;

// Cell centres (one outside each end) or faces of n cells of side h.
CoordArray centres(int n, double h, bool walls) {
  CoordArray c(n + 2);
  for (int i = 1; i <= n + 2; ++i) c(i) = (i - 1) * h - h / 2;
  if (walls) {
    c(1) = 0.0;
    c(n + 2) = 1.0;
  }
  return c;
}
CoordArray faces(int n, double h) {
  CoordArray c(n + 1);
  for (int i = 1; i <= n + 1; ++i) c(i) = (i - 1) * h;
  return c;
}

// Column 1 the image of the last interior column, the last the image of
// column 2, at every level.
void periodic(FieldArray& f) {
  for (int k = 1; k <= f.nk(); ++k) {
    f(1, k) = f(f.ni() - 1, k);
    f(f.ni(), k) = f(2, k);
  }
}

struct Coarse {
  FieldArray temp, alpha, press, mu, u, w;
  explicit Coarse(GridCells g)
      : temp(g.cells_x + 2, g.cells_z + 2),
        alpha(g.cells_x + 2, g.cells_z + 2),
        press(g.cells_x + 2, g.cells_z + 2),
        mu(g.cells_x + 2, g.cells_z + 2),
        u(g.cells_x + 1, g.cells_z + 2),
        w(g.cells_x + 2, g.cells_z + 1) {}
};

void expect_same_bits(const FieldArray& got, const FieldArray& want, const char* name) {
  ASSERT_EQ(got.ni(), want.ni());
  ASSERT_EQ(got.nk(), want.nk());
  int differing = 0;
  for (int k = 1; k <= want.nk(); ++k) {
    for (int i = 1; i <= want.ni(); ++i) {
      if (std::bit_cast<std::uint64_t>(got(i, k)) != std::bit_cast<std::uint64_t>(want(i, k)) && differing++ < 3) {
        ADD_FAILURE() << name << "(" << i << ", " << k << "): " << got(i, k) << " against " << want(i, k);
      }
    }
  }
  EXPECT_EQ(differing, 0) << name;
}

TEST(EveryRung, TheRegridIsTheRulesBitForBit) {
  std::vector<GridCells> grids;
  for (int z = 4; z <= 64; z *= 2) grids.push_back(GridCells::of_z(z));  // 16 x 4 to 256 x 64
  grids.push_back(GridCells::regrid2x_coarse());
  for (const GridCells g : grids) {
    for (const bool extremes : {false, true}) {
      SCOPED_TRACE(g.text() + (extremes ? ", extreme values" : ", smooth values"));
      std::mt19937_64 random(static_cast<std::uint64_t>(g.cells_z) * 2 + extremes);
      Fields a;
      allocfields(a, g);
      Coarse c(g);
      FieldArray* plains[] = {&c.temp, &c.alpha, &c.press, &c.mu, &c.u, &c.w};
      for (const StateFile& file : state_files) {
        const HeldPoints p = file.points(g);
        for (int m = 0; m < file.nfields; ++m) {
          const StateField f = file.fields[static_cast<std::size_t>(m)];
          for (int i = p.i_first(); i <= p.i_last(); ++i) {
            for (int k = p.k_first(); k <= p.k_last(); ++k) {
              const double v = state_value(random, extremes, 17);
              coarse_field(a, f)(i, k) = v;
              (*plains[static_cast<std::size_t>(f)])(i, k) = v;
            }
          }
        }
      }
      {
        const FlushToZero mode;
        regrid_state(a);
      }

      const double h = g.spacing(), h2 = h / 2;
      const int nx = g.cells_x, nz = g.cells_z;
      const auto X = centres(nx, h, false), Z = centres(nz, h, true), XU = faces(nx, h), ZW = faces(nz, h);
      const auto X2 = centres(2 * nx, h2, false), Z2 = centres(2 * nz, h2, true), XU2 = faces(2 * nx, h2),
                 ZW2 = faces(2 * nz, h2);
      // The boundary layer: TEMP 1 and 0 at the walls; U with zero
      // gradient at the walls; ALPHA, PRESS and MU with zero gradient at
      // the walls; all but U periodic in x.
      for (int i = 1; i <= c.temp.ni(); ++i) {
        c.temp(i, 1) = 1.0;
        c.temp(i, c.temp.nk()) = 0.0;
      }
      periodic(c.temp);
      for (int i = 1; i <= c.u.ni(); ++i) {
        c.u(i, 1) = c.u(i, 2);
        c.u(i, c.u.nk()) = c.u(i, c.u.nk() - 1);
      }
      periodic(c.w);
      for (FieldArray* f : {&c.alpha, &c.press, &c.mu}) {
        for (int i = 2; i <= f->ni() - 1; ++i) {
          (*f)(i, 1) = (*f)(i, 2);
          (*f)(i, f->nk()) = (*f)(i, f->nk() - 1);
        }
        periodic(*f);
      }
      const FlushToZero mode;
      expect_same_bits(a.TEMP2, reference_interpgen2d(c.temp, X, Z, X2, Z2), "TEMP2");
      expect_same_bits(a.ALPHA2, reference_interpgen2d(c.alpha, X, Z, X2, Z2), "ALPHA2");
      expect_same_bits(a.PRESS2, reference_interpgen2d(c.press, X, Z, X2, Z2), "PRESS2");
      expect_same_bits(a.MU2, reference_interpgen2d(c.mu, X, Z, X2, Z2), "MU2");
      expect_same_bits(a.U2, reference_interpgen2d(c.u, XU, Z, XU2, Z2), "U2");
      expect_same_bits(a.W2, reference_interpgen2d(c.w, X, ZW, X2, ZW2), "W2");
    }
  }
}

}  // namespace
