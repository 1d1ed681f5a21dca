// A state as the comparison reads it: every value of every line of its
// three files, x and z and the coarse W file's value after W too, each
// file read once.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/statefiles.h"

namespace regrid2x::check {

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

struct DiffState {
  bool fine = false;
  std::array<FileColumns, 3> files;  // F, U, W
};

// For fine states laid out as regrid2x writes them (one value in every 12
// bytes of a line of fixed length), how many texts of each column differ,
// file by file; none where a file is laid out otherwise.
using TextsDiffering = std::array<std::optional<std::vector<std::size_t>>, 3>;

// The paths of a state's files from the path of its F file: "run1/f123hr"
// gives run1/u123hr and run1/w123hr; false, with why, for a name that is no
// F file's.
bool state_paths(const std::string& f_path, std::array<std::string, 3>& paths, bool& fine, std::string& why);

// Reads the three files of each state, A's F then B's F and so on, each
// once; a file that cannot be read whole ends the run with one line naming
// it and what is wrong, and the status of regrid2x's readers (a missing
// file 24, never called an end of file).  For fine states the texts are
// compared as the files are read, two files' bytes in memory at a time.
void read_diff_states(const std::array<std::string, 3>& a_paths, const std::array<std::string, 3>& b_paths, bool fine,
                      DiffState& a, DiffState& b, TextsDiffering& texts);

}  // namespace regrid2x::check
