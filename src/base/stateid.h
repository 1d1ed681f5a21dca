// A state's identity: its digits and its grid, and all that follows from
// them alone — the six names of its files, its number (1 0 3 is 103), the
// three characters its names hold, the same state on the other grid — and
// the one reading of a file's name back into a state.  Every tool and the
// Python package name and read a state's files by this, and by nothing
// else.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace regrid2x {

// The grid a state's files hold it on: the coarse grid (512 x 128), or the
// fine grid of twice the resolution, whose names end in "hr".
enum class Grid { Coarse, Fine };

// A grid of the family: cells_x x cells_z square cells over 0 <= x <= 4
// (periodic) and 0 <= z <= 1 (walls), cells_x = 4 cells_z and cells_z a
// power of two from 4 to 2048 (16 x 4 up to 8192 x 2048).  Its spacing
// 4 / cells_x is a power of two, so every coordinate of it is exact.
struct GridCells {
  int cells_x = 512;
  int cells_z = 128;

  static constexpr int fewest_z = 4;
  static constexpr int most_z = 2048;

  // regrid2x's coarse grid, 512 x 128, and its fine grid.
  static constexpr GridCells regrid2x_coarse() { return {512, 128}; }
  static constexpr GridCells regrid2x_fine() { return {1024, 256}; }
  // regrid2x's own grid of a state's names: the coarse one, or the fine one
  // for the hr names.
  static constexpr GridCells regrid2x_of(bool fine) { return fine ? regrid2x_fine() : regrid2x_coarse(); }
  // The member of cells_z cells up.
  static constexpr GridCells of_z(int cells_z) { return {4 * cells_z, cells_z}; }

  constexpr bool is_member() const {
    return cells_x == 4 * cells_z && cells_z >= fewest_z && cells_z <= most_z && (cells_z & (cells_z - 1)) == 0;
  }
  // The grids of twice and of half the resolution.
  constexpr GridCells doubled() const { return {2 * cells_x, 2 * cells_z}; }
  constexpr GridCells halved() const { return {cells_x / 2, cells_z / 2}; }
  // The side of a cell, 4 / cells_x.
  constexpr double spacing() const { return 4.0 / cells_x; }
  // "512x128", as --grid takes it.
  std::string text() const;
  // "512 x 128", as titles and captions name a grid.
  std::string words() const;

  constexpr bool operator==(const GridCells&) const = default;
};

// The grid that text names as --grid does, "NXxNZ" (decimal digits, no
// sign or blank); none for any other text, or a grid that is no member.
std::optional<GridCells> read_grid_text(std::string_view text);

// The suffix of a fine state's names, after its three characters.
inline constexpr std::string_view fine_suffix = "hr";

// The three files of a state, in the order the tools take them.
inline constexpr std::array<char, 3> state_file_letters = {'f', 'u', 'w'};

struct StateId {
  std::array<std::int32_t, 3> digits{};  // each 0..9; a 0 is a blank in the names

  // Whether n is a digit of a state's: 0 to 9.
  static constexpr bool is_digit(std::int32_t n) { return n >= 0 && n <= 9; }
  // Whether every digit is.
  bool valid() const { return is_digit(digits[0]) && is_digit(digits[1]) && is_digit(digits[2]); }
  Grid grid = Grid::Coarse;

  bool fine() const { return grid == Grid::Fine; }
  // N1 N2 N3 as one number: 103 for 1 0 3.
  int number() const { return digits[0] * 100 + digits[1] * 10 + digits[2]; }
  // The state of a number 0..999 on a grid.
  static StateId of_number(int number, Grid grid = Grid::Coarse);
  // "103": the digits as the job's answers name them.
  std::string id() const;
  // The three characters the digits give the names, a blank for a 0
  // ("1 3" for 1 0 3, "  2" for 0 0 2), as a fine name holds them.
  std::string three_characters() const;
  // The same, trailing blanks dropped, as a coarse name and state_name hold
  // them ("1 3", "1" for 1 0 0, "" for 0 0 0).
  std::string characters() const;
  // The name of the state's file of the letter f, u or w on its grid:
  // "f1 3", "u1 3hr" (a fine name keeps its three characters whole).
  std::string file_name(char letter) const;
  // Its F, U and W files' names.
  std::array<std::string, 3> file_names() const;
  // The same state on the other grid.
  StateId on(Grid other) const { return {digits, other}; }

  bool operator==(const StateId&) const = default;
};

// What a file's name (its last path component, no folder) says of a state:
// f, u or w, then three characters each a digit 1-9 or a blank, trailing
// blanks dropped, then nothing or "hr".  None for any other name ("fxyz",
// "F123", "f0", "f12 ").
struct StateFileName {
  StateId state;
  char letter = 'f';
};
std::optional<StateFileName> read_state_file_name(std::string_view name);

// Whether name (a last path component) is one that regrid2x could give a
// state file: the names above, and those of a digit out of range, which
// regrid2x writes as an asterisk ("f1*3").  No other output may take one.
bool is_state_file_name(std::string_view name);

// The start of the name of a job's private folder beside a state's files
// (".regrid2x-job.123.XXXXXX"), where regrid2x writes the fine files before
// they are put in place: its links to the coarse files are no state of the
// folder's, and a campaign never walks into it.
inline constexpr std::string_view private_folder_prefix = ".regrid2x-job.";

}  // namespace regrid2x
