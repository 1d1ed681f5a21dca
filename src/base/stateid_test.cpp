// A state's identity: its names, number and characters on each grid, and
// the one reading of a name back into a state.
#include "base/stateid.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace regrid2x;

TEST(StateId, NamesNumbersAndCharacters) {
  const struct {
    StateId state;
    const char* f;
    const char* characters;
    int number;
  } cases[] = {
      {{{1, 2, 3}, Grid::Coarse}, "f123", "123", 123}, {{{1, 0, 3}, Grid::Coarse}, "f1 3", "1 3", 103},
      {{{1, 2, 0}, Grid::Coarse}, "f12", "12", 120},   {{{0, 0, 0}, Grid::Coarse}, "f", "", 0},
      {{{1, 2, 3}, Grid::Fine}, "f123hr", "123", 123}, {{{1, 2, 0}, Grid::Fine}, "f12 hr", "12", 120},
      {{{0, 0, 1}, Grid::Fine}, "f  1hr", "  1", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.f);
    EXPECT_EQ(c.state.file_name('f'), c.f);
    EXPECT_EQ(c.state.characters(), c.characters);
    EXPECT_EQ(c.state.number(), c.number);
    EXPECT_EQ(StateId::of_number(c.number, c.state.grid), c.state);
  }
  EXPECT_EQ((StateId{{1, 2, 0}, Grid::Coarse}.on(Grid::Fine).file_names()),
            (std::array<std::string, 3>{"f12 hr", "u12 hr", "w12 hr"}));
}

// Every name of every state reads back as that state and letter, and the
// names of no state read as none.
TEST(StateId, EveryNameReadsBackAsItsState) {
  for (const Grid grid : {Grid::Coarse, Grid::Fine}) {
    for (int number = 0; number < 1000; ++number) {
      const StateId state = StateId::of_number(number, grid);
      for (const char letter : state_file_letters) {
        const std::optional<StateFileName> named = read_state_file_name(state.file_name(letter));
        ASSERT_TRUE(named) << state.file_name(letter);
        EXPECT_EQ(named->state, state);
        EXPECT_EQ(named->letter, letter);
      }
    }
  }
  for (const char* none :
       {"", "fxyz", "F123", "f0", "f12 ", "f1234", "f123h", "fhr", "f12hr", "x123", "f1*3", "f123 hr", "f123.nc"}) {
    EXPECT_FALSE(read_state_file_name(none)) << "'" << none << "'";
  }
}

// The guard's wider rule: also the names of a digit out of range.
TEST(StateFileName, EveryDigitsCoarseOrFine) {
  for (const char* taken : {"f123", "u123", "w123", "f123hr", "f12", "f1 3", "f12 hr", "f", "u", "f   hr", "f1*3", "w*",
                            "f  1", "u  1hr"}) {
    EXPECT_TRUE(is_state_file_name(taken)) << "'" << taken << "'";
  }
  for (const char* free : {"", "x", "F123", "f1234", "f123.nc", "f12 ", "f0", "f123h", "f123hrx", "fhr", "f12hr",
                           "state.nc", "g123", "f1 3 ", "f123 hr"}) {
    EXPECT_FALSE(is_state_file_name(free)) << "'" << free << "'";
  }
}

}  // namespace

namespace {

// The family is 16 x 4 to 8192 x 2048, NX = 4 NZ, NZ a power of two; --grid
// names a member as NXxNZ and nothing else.
TEST(GridCells, TheFamilyAndItsNames) {
  int members = 0;
  for (int z = 1; z <= 4096; ++z) {
    const GridCells g = GridCells::of_z(z);
    if (!g.is_member()) continue;
    ++members;
    EXPECT_EQ(read_grid_text(g.text()), g);
    EXPECT_EQ(g.spacing() * g.cells_x, 4.0);
  }
  EXPECT_EQ(members, 10);  // NZ = 4, 8, ..., 2048
  EXPECT_EQ(GridCells::regrid2x_coarse().doubled(), GridCells::regrid2x_fine());
  EXPECT_EQ(GridCells::regrid2x_fine().halved(), GridCells::regrid2x_coarse());
  EXPECT_EQ(GridCells::regrid2x_coarse().text(), "512x128");
  for (const char* refused : {"512x129", "384x96", "8x2", "16384x4096", "512X128", " 512x128", "512x128 ", "+512x128",
                              "512x", "x128", "0512x0128x", "", "512", "99999999999x128"}) {
    EXPECT_EQ(read_grid_text(refused), std::nullopt) << refused;
  }
  EXPECT_EQ(read_grid_text("0512x0128"), GridCells::regrid2x_coarse());
}

}  // namespace
