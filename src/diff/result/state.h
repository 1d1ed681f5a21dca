// A state as the comparison reads it: every value of every line of its
// three files, x and z and the coarse W file's value after W too, each
// file read once.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/stateid.h"
#include "fields/fields.h"
#include "fields/statefiles.h"
#include "rung/gridrule.h"

namespace regrid2x::diff {

// One state file: its columns (x, z, its fields, and for a coarse W file the
// value after W), point by point in the order of its lines.
struct FileColumns {
  std::string path;
  const StateFile* file = nullptr;
  HeldPoints points{Staggering::Centre, 0, 0};
  std::size_t columns = 0;
  // values(column + 1, point + 1): one point's columns side by side, in a
  // block mapped on its own (huge pages where the kernel gives them).
  FieldArray values;

  std::size_t count() const { return points.count(); }
  double at(std::size_t point, std::size_t column) const { return values.data()[point * columns + column]; }
};

// The names of a column: x, z, the fields' names, W_EXTRA.
std::string column_name(const FileColumns& f, std::size_t column);

// A state as asked: its F file as given, its three files, the kind of its
// names, and the grid given for it with --grid.
struct DiffInput {
  std::string name;                  // run1/f123
  std::array<std::string, 3> paths;  // F, U, W
  bool fine = false;                 // under hr names
  std::optional<GridCells> asked;
};

struct DiffState {
  bool fine = false;
  GridTaken taken;                   // the grid of its files, by the grid rule
  std::array<FileColumns, 3> files;  // F, U, W
};

// For fine states laid out as regrid2x writes them (one value in every 12
// bytes of a line of fixed length), how many texts of each column differ,
// file by file; none where a file is laid out otherwise.
using TextsDiffering = std::array<std::optional<std::vector<std::size_t>>, 3>;

// A file of A against the same file of B as texts, beyond their values:
// the lines of their records byte for byte (for fine files: a coarse file's
// free-form text may spell a value in many ways), and what follows the last
// record's line (a line more, gigabytes of NULs), counted and compared but
// never kept.
struct TextComparison {
  std::optional<std::size_t> differs_from_line;  // the first line that differs, from 1
  std::size_t a_after = 0, b_after = 0;          // bytes after the records' last line
  bool after_alike = true;                       // those bytes the same in both
  bool identical() const { return !differs_from_line && a_after == b_after && after_alike; }
};
using TextComparisons = std::array<TextComparison, 3>;

// The paths of a state's files from the path of its F file: "run1/f123hr"
// gives run1/u123hr and run1/w123hr; false, with why, for a name that is no
// F file's.
bool state_paths(const std::string& f_path, std::array<std::string, 3>& paths, bool& fine, std::string& why);
// The same state's files on the other grid, by the same naming: run1/f123
// of run1/f123hr and the other way round.
std::array<std::string, 3> other_grid_paths(const std::array<std::string, 3>& paths, bool fine);

// Reads the three files of each state, A's F then B's F (then C's) and so
// on, each once, on the grid the grid rule takes from its F file's first
// record (or its --grid); a file that cannot be read whole ends the run
// with one line naming it and what is wrong, and the status of regrid2x's
// readers (a missing file 24, never called an end of file), and a file
// whose first or last record is not the grid's is refused (2).
// Of two states of one grid under names of one kind, the texts are
// compared as B's files are read, with A's fine records' lines in memory
// and no other file's; true then.  Of any others (other grids, names of
// two kinds, three states) no text is compared: false.
// With sha256, the SHA-256 of each file, A's F U W then B's (then C's), is
// taken as it is read.
using StateDigests = std::vector<std::string>;
bool read_diff_states(const std::vector<DiffInput>& inputs, std::vector<DiffState>& states, TextsDiffering& texts,
                      TextComparisons& files, StateDigests* sha256 = nullptr);

}  // namespace regrid2x::diff
