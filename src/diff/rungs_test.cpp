// regrid2x-diff across rungs of the ladder: the finer state compared on
// the coarser grid as regrid2x-coarsen writes it, three successive rungs
// giving each field's order of convergence, and what it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/stateid.h"
#include "fields/statefiles.h"
#include "support/checkrun.h"
#include "support/runner.h"
#include "support/statefiles.h"

namespace {

using namespace testing_support;
using check_support::valid_json;
using namespace regrid2x;
using json = nlohmann::json;

Outcome diff(const fs::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), REGRID2X_DIFF_EXE);
  return run_in(dir, args, std::nullopt);
}

// Every object printed, for the schema.
std::vector<std::string> objects;

json diff_json(const fs::path& dir, std::vector<std::string> args, int status) {
  args.insert(args.begin(), "--json");
  const Outcome o = diff(dir, args);
  EXPECT_EQ(o.status, status) << o.err;
  objects.push_back(o.out);
  return json::parse(o.out);
}

// A smooth state, the same functions of x and z on every grid, so that two
// rungs differ by the error of a cell's value against its mean: second
// order in the spacing.
double smooth(StateField f, int, int, double x, double z) {
  const double m = static_cast<double>(f);
  return std::sin(1.5 * x + m) * std::cos(3.1 * z + 0.5 * m) + m;
}

// States of 32 x 8, 64 x 16 and 128 x 32 in a/, b/ and c/.
class DiffAcrossRungs : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [folder, z] : {std::pair{"a", 8}, std::pair{"b", 16}, std::pair{"c", 32}}) {
      fs::create_directories(dir / folder);
      write_grid_state(dir / folder, GridCells::of_z(z), smooth);
    }
  }
  Scratch dir;
};

// The finer state is compared as regrid2x-coarsen writes it, whichever
// side it stands on; the outputs say which state was coarsened, and no
// text is compared.
TEST_F(DiffAcrossRungs, ComparesTheFinerCoarsened) {
  fs::create_directories(dir / "down");
  ASSERT_EQ(coarsen(dir / "b", {"--w-extra", "0", "1", "2", "3", "../down"}).status, 0);
  const json across = diff_json(dir.path(), {"a/f123", "b/f123"}, 1);
  json on_one = diff_json(dir.path(), {"a/f123", "down/f123"}, 1);
  on_one["fields"].erase("W_EXTRA");  // no field, not compared across rungs
  EXPECT_EQ(across["fields"], on_one["fields"]);
  EXPECT_EQ(across["compared_on"], "32x8");
  EXPECT_EQ(across["coarsened"], json::parse(R"([{"state":"b","from":"64x16","to":"32x8"}])"));
  EXPECT_EQ(across["texts"], json::object());
  EXPECT_EQ(across["grid_columns"], json::object());
  EXPECT_FALSE(on_one.contains("coarsened"));
  // Finer first: A coarsened.
  const json swapped = diff_json(dir.path(), {"b/f123", "a/f123"}, 1);
  EXPECT_EQ(swapped["coarsened"][0]["state"], "a");
  EXPECT_EQ(swapped["fields"]["TEMP"]["rms"], across["fields"]["TEMP"]["rms"]);
  // The coarsened state against regrid2x-coarsen's files: equal in value,
  // and never identical, since no text was compared.
  const Outcome same = diff(dir.path(), {"b/f123", "down/f123"});
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_NE(same.out.find("regrid2x-diff: b/f123 (64x16) against down/f123 (32x8), compared on 32x8 (A coarsened "
                          "from 64x16 to 32x8)\n"),
            std::string::npos)
      << same.out;
  EXPECT_NE(same.out.find("\nequal in value: b/f123 (coarsened from 64x16 to 32x8) and down/f123 hold equal values; "
                          "the texts of two rungs are not compared\n"),
            std::string::npos)
      << same.out;
  // The picture and the NetCDF file on the grid compared on, saying so.
  const Outcome outputs = diff(dir.path(), {"--png", "d.png", "--netcdf", "d.nc", "a/f123", "b/f123"});
  EXPECT_EQ(outputs.status, 1) << outputs.err;
  const Outcome header = run_in(dir.path(), {REGRID2X_NCDUMP, "-h", "d.nc"}, std::nullopt);
  for (const char* has : {"\tX = 32 ;", "\tZ_W = 9 ;", ":compared_on = \"32x8\" ;",
                          ":coarsened = \"B coarsened from 64x16 to 32x8\" ;", "TEMP_A_minus_B"}) {
    EXPECT_NE(header.out.find(has), std::string::npos) << has << "\n" << header.out;
  }
  EXPECT_TRUE(fs::exists(dir / "d.png"));
  EXPECT_TRUE(valid_json(dir, "regrid2x-diff.schema.json", objects));
}

// Three successive rungs: each field's order of convergence, log2 of the
// ratio of the rms of A - B to that of B - C on A's grid, near 2 for a
// smooth state; B - C's rms is that of b against c, each on A's grid.
TEST_F(DiffAcrossRungs, ThreeRungsGiveTheOrderOfConvergence) {
  const json three = diff_json(dir.path(), {"a/f123", "b/f123", "c/f123"}, 1);
  const json a_b = diff_json(dir.path(), {"a/f123", "b/f123"}, 1);
  EXPECT_EQ(three["c"], "c/f123");
  EXPECT_EQ(three["coarsened"].size(), 2U);
  ASSERT_EQ(three["convergence"].size(), state_fields.size()) << three.dump();
  for (const StateField f : state_fields) {
    const json& o = three["convergence"][name_of(f)];
    SCOPED_TRACE(name_of(f));
    EXPECT_EQ(o["rms_a_b"], a_b["fields"][name_of(f)]["rms"]);
    const double order = o["order"];
    EXPECT_NEAR(order, 2.0, 0.1);
    EXPECT_DOUBLE_EQ(order, std::log2(o["rms_a_b"].get<double>() / o["rms_b_c"].get<double>()));
  }
  EXPECT_TRUE(valid_json(dir, "regrid2x-diff.schema.json", objects));
  const Outcome table = diff(dir.path(), {"a/f123", "b/f123", "c/f123"});
  EXPECT_NE(table.out.find("\norder of convergence, log2(rms(A - B) / rms(B - C)), on 32x8:\nTEMP      2."),
            std::string::npos)
      << table.out;
}

// Three states that are no three successive rungs, a --grid list of
// another length than the states, and a --grid the coordinates
// contradict, are refused (2), each naming what it found.
TEST_F(DiffAcrossRungs, RefusesWhatIsNoLadder) {
  struct Case {
    std::vector<std::string> args;
    const char* said;
  };
  const std::vector<Case> cases = {
      {{"a/f123", "c/f123", "b/f123"}, "are states of 32x8, 128x32 and 64x16: three states must be three successive"},
      {{"a/f123", "a/f123", "b/f123"}, "are states of 32x8, 32x8 and 64x16"},
      {{"--grid", "32x8,64x16", "a/f123", "b/f123", "c/f123"}, "--grid gives 2 grids for 3 states"},
      {{"--grid", "32x8,64x16,128x32,256x64", "a/f123", "b/f123"}, "invalid grids '32x8,64x16,128x32,256x64'"},
      {{"--grid", "32x8,6x16", "a/f123", "b/f123"}, "invalid grids"},
      {{"--grid", "32x8,32x8", "a/f123", "b/f123"}, "give --grid NXxNZ with the grid of the state's files"},
      {{"a/f123", "b/f123", "c/f123", "c/f123"}, "too many operands"},
  };
  for (const Case& c : cases) {
    const Outcome o = diff(dir.path(), c.args);
    EXPECT_EQ(o.status, 2) << c.said;
    EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
  }
  // One --grid for every state, or one for each: as found.
  EXPECT_EQ(diff(dir.path(), {"--grid", "32x8,64x16", "a/f123", "b/f123"}).out,
            diff(dir.path(), {"a/f123", "b/f123"}).out);
  EXPECT_EQ(diff(dir.path(), {"--grid", "32x8", "a/f123", "a/f123"}).status, 0);
}

// A state under coarse names and one under hr names, of one grid: their
// values compared with no coarsening, their texts not.
TEST_F(DiffAcrossRungs, NamesOfTwoKindsOnOneGrid) {
  fs::create_directories(dir / "up");
  ASSERT_EQ(refine(dir / "a", {"1", "2", "3", "../up"}).status, 0);
  const Outcome o = diff(dir.path(), {"b/f123", "up/f123hr"});
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_NE(o.out.find("compared on 64x16\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("; the texts of coarse and fine files are not compared\n"), std::string::npos) << o.out;
}

}  // namespace
