// regrid2x-coarsen: a state of every grid from 32 x 8 to 256 x 64 and of
// 512 x 128 on the grid of half its resolution, value for value and byte
// for byte against a reference of the rules written here (the means, and
// restart's text of them); a state without divergence coarsened to one
// without; and what it refuses.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/fpmode.h"
#include "base/stateid.h"
#include "fields/fields.h"
#include "fields/statefiles.h"
#include "grid/makegrids.h"
#include "support/extremevalues.h"
#include "support/runner.h"
#include "support/statefiles.h"

namespace {

using namespace testing_support;
using namespace regrid2x;

// Restart's text of a value: the shortest decimal that reads back, NaN and
// the infinities by name, after a blank.
std::string text_of(double v) {
  if (std::isnan(v)) return std::signbit(v) ? " -NaN" : " NaN";
  if (std::isinf(v)) return v < 0 ? " -Inf" : " Inf";
  char digits[32] = {' '};
  return std::string(digits, std::to_chars(digits + 1, digits + sizeof digits, v).ptr);
}

// Values from value(field, i, k) written as the files of a state of grid
// g, each exactly, and kept in a.
template <class Value>
void write_state(const fs::path& dir, GridCells g, Value value, Fields& a) {
  allocfields(a, g, false);
  write_grid_state(
      dir, g, [&](StateField f, int i, int k, double, double) { return value(f, i, k); }, &a);
}

// The coarse files of the rules: each coarse cell ((a/4 + b/4) + c/4) +
// d/4 of its four fine cells, a and b the lower pair in x order; each
// coarse face a/2 + b/2 of its two fine faces; in regrid2x's mode; the
// grid's coordinates; W's value after W the one given.
std::string expected_file(const StateFile& file, const Fields& fine, GridCells half, const std::string& w_extra) {
  Fields c;
  allocfields(c, half, false);
  makegrids(c.X, c.Z, c.X_U, c.Z_W, c.X2, c.Z2, c.X_U2, c.Z_W2);
  const FlushToZero mode;
  const HeldPoints p = file.points(half);
  std::string text;
  for (int i = p.i_first(); i <= p.i_last(); ++i) {
    for (int k = p.k_first(); k <= p.k_last(); ++k) {
      text +=
          text_of(x_coordinates(c, file.staggering, false)(i)) + text_of(z_coordinates(c, file.staggering, false)(k));
      for (int m = 0; m < file.nfields; ++m) {
        const FieldArray& f = coarse_field(fine, file.fields[static_cast<std::size_t>(m)]);
        double v = 0;
        if (file.staggering == Staggering::Centre) {
          const double a = f(2 * i - 2, 2 * k - 2), b = f(2 * i - 1, 2 * k - 2), cc = f(2 * i - 2, 2 * k - 1),
                       d = f(2 * i - 1, 2 * k - 1);
          v = ((a / 4 + b / 4) + cc / 4) + d / 4;
        } else if (file.staggering == Staggering::U) {
          v = f(2 * i - 1, 2 * k - 2) / 2 + f(2 * i - 1, 2 * k - 1) / 2;
        } else {
          v = f(2 * i - 2, 2 * k - 1) / 2 + f(2 * i - 1, 2 * k - 1) / 2;
        }
        text += text_of(v);
      }
      if (file.coarse_extra_values > 0) text += " " + w_extra;
      text += '\n';
    }
  }
  return text;
}

TEST(Coarsen, EveryRungIsTheRulesByteForByte) {
  std::vector<GridCells> grids;
  for (int z = 8; z <= 64; z *= 2) grids.push_back(GridCells::of_z(z));  // 32 x 8 to 256 x 64
  grids.push_back(GridCells::regrid2x_coarse());
  for (const GridCells g : grids) {
    for (const bool extremes : {false, true}) {
      SCOPED_TRACE(g.text() + (extremes ? ", extreme values" : ", smooth values"));
      Scratch dir;
      std::mt19937_64 random(static_cast<std::uint64_t>(g.cells_z) * 2 + extremes);
      Fields fine;
      write_state(
          dir.path(), g, [&](StateField, int, int) { return state_value(random, extremes, 13); }, fine);
      fs::create_directories(dir / "half");
      const Outcome got = coarsen(dir.path(), {"--w-extra", "-2.5", "1", "2", "3", "half"});
      ASSERT_EQ(got.status, 0) << got.err;
      EXPECT_EQ(got.out + got.err, "");
      for (const StateFile& file : state_files) {
        const std::string name = std::string(1, file.letter) + "123";
        EXPECT_EQ(read_file(dir / "half" / name), expected_file(file, fine, g.halved(), "-2.5")) << name;
      }
    }
  }
}

// A fine state whose U and W come from a stream function, so that each
// cell's divergence is zero, coarsens to a state whose cells have none.
TEST(Coarsen, NoDivergenceStaysNone) {
  Scratch dir;
  const GridCells g = GridCells::of_z(16);
  std::mt19937_64 random(7);
  // psi at the cells' corners, x faces 1..NX+1 and z faces 1..NZ+1, in
  // whole numbers, so that every difference is exact.
  std::vector<double> psi(static_cast<std::size_t>(g.cells_x + 1) * (g.cells_z + 1));
  for (double& p : psi) p = static_cast<double>(static_cast<int>(random() % 2001) - 1000);
  const auto at = [&](int i, int k) { return psi[static_cast<std::size_t>(i - 1) + (k - 1) * (g.cells_x + 1)]; };
  Fields fine;
  write_state(
      dir.path(), g,
      [&](StateField f, int i, int k) {
        if (f == StateField::U) return at(i, k) - at(i, k - 1);
        if (f == StateField::W) return -(at(i, k) - at(i - 1, k));
        return 0.5;
      },
      fine);
  // A cell's divergence times h: its fluxes out, less its fluxes in.
  const auto divergence = [](const Fields& s, int i, int k) {
    return s.U(i, k) - s.U(i - 1, k) + s.W(i, k) - s.W(i, k - 1);
  };
  for (int k = 2; k <= g.cells_z + 1; ++k) {
    for (int i = 2; i <= g.cells_x + 1; ++i) ASSERT_EQ(divergence(fine, i, k), 0.0);
  }
  fs::create_directories(dir / "half");
  ASSERT_EQ(coarsen(dir.path(), {"--w-extra", "0", "1", "2", "3", "half"}).status, 0);
  // The coarse U and W read back from restart's text, exactly.
  const GridCells h = g.halved();
  Fields coarse;
  allocfields(coarse, h, false);
  for (const StateField f : {StateField::U, StateField::W}) {
    const StateFile& file = file_of(f);
    std::istringstream text(read_file(dir / "half" / (std::string(1, file.letter) + "123")));
    const HeldPoints p = file.points(h);
    for (int i = p.i_first(); i <= p.i_last(); ++i) {
      for (int k = p.k_first(); k <= p.k_last(); ++k) {
        std::string x, z, v, extra;
        text >> x >> z >> v;
        if (file.coarse_extra_values > 0) text >> extra;
        coarse_field(coarse, f)(i, k) = std::strtod(v.c_str(), nullptr);
      }
    }
  }
  int nonzero = 0;
  for (int k = 2; k <= h.cells_z + 1; ++k) {
    for (int i = 2; i <= h.cells_x + 1; ++i) nonzero += divergence(coarse, i, k) != 0.0;
  }
  EXPECT_EQ(nonzero, 0);
}

// The fine values of a state's refine, coarsened back, are the check's
// round trip: its figure for each field is the largest difference of their
// halves from the coarse values', over the coarse range.
TEST(Coarsen, OfTheRefineIsTheChecksRoundTrip) {
  Scratch dir;
  const GridCells g = GridCells::of_z(16);
  std::mt19937_64 random(3);
  Fields coarse;
  write_state(
      dir.path(), g, [&](StateField, int, int) { return state_value(random, false); }, coarse);
  ASSERT_EQ(run_in(dir.path(), {REGRID2X_REFINE_EXE, "1", "2", "3"}, std::nullopt).status, 0);
  const Outcome checked = run_in(dir.path(), {REGRID2X_CHECK_EXE, "--json", "1", "2", "3"}, std::nullopt);
  ASSERT_EQ(checked.status, 0) << checked.err;
  const nlohmann::json report = nlohmann::json::parse(checked.out);
  fs::create_directories(dir / "back");
  ASSERT_EQ(coarsen(dir.path(), {"--fine", "--w-extra", "0", "1", "2", "3", "back"}).status, 0);
  for (const StateFile& file : state_files) {
    std::istringstream text(read_file(dir / "back" / (std::string(1, file.letter) + "123")));
    const HeldPoints p = file.points(g);
    std::array<double, 4> worst{}, lo, hi;
    lo.fill(INFINITY);
    hi.fill(-INFINITY);
    for (int i = p.i_first(); i <= p.i_last(); ++i) {
      for (int k = p.k_first(); k <= p.k_last(); ++k) {
        std::string x, z, v, extra;
        text >> x >> z;
        for (int m = 0; m < file.nfields; ++m) {
          text >> v;
          const double back = std::strtod(v.c_str(), nullptr);
          const double was = coarse_field(coarse, file.fields[static_cast<std::size_t>(m)])(i, k);
          const auto n = static_cast<std::size_t>(m);
          worst[n] = std::fmax(worst[n], std::fabs(back * 0.5 - was * 0.5));
          lo[n] = std::fmin(lo[n], was);
          hi[n] = std::fmax(hi[n], was);
        }
        if (file.coarse_extra_values > 0) text >> extra;
      }
    }
    for (int m = 0; m < file.nfields; ++m) {
      const auto n = static_cast<std::size_t>(m);
      const char* name = name_of(file.fields[n]);
      EXPECT_EQ(report["fields"][name]["round_trip"].get<double>(), worst[n] / (hi[n] * 0.5 - lo[n] * 0.5)) << name;
    }
  }
}

TEST(Coarsen, WhatItRefuses) {
  Scratch dir;
  Fields fine;
  write_state(
      dir.path(), GridCells::of_z(4), [](StateField, int, int) { return 1.0; }, fine);
  fs::create_directories(dir / "half");
  const struct {
    std::vector<std::string> args;
    int status;
    const char* said;
  } cases[] = {
      {{"--w-extra", "0", "1", "2", "3", "half"}, 2, "the state's grid 16x4 is the bottom of the family"},
      {{"--grid", "16x4", "--w-extra", "0", "1", "2", "3", "half"}, 2, "the grid 16x4 is the bottom of the family"},
      {{"1", "2", "3", "half"}, 2, "--w-extra VALUE is needed"},
      {{"--w-extra", "0", "1", "2", "3"}, 2, "missing operands"},
      {{"--w-extra", "0", "1", "2", "3", "."}, 3, "f123: it is f123, which is read; nothing was written"},
  };
  for (const auto& c : cases) {
    const Outcome got = coarsen(dir.path(), c.args);
    EXPECT_EQ(got.status, c.status) << got.err;
    EXPECT_NE(got.err.find(c.said), std::string::npos) << got.err;
  }
  EXPECT_TRUE(fs::is_empty(dir / "half"));
}

}  // namespace
