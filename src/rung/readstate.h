// Layer rung: a state on any grid of the family, as the companions read
// and write it.
//
// A state's three files read on the grid the grid rule takes: each read
// once, as regrid2x reads its files (a FIFO works), the grid found from the
// F file's first record before the arrays are made for it.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "base/stateid.h"
#include "fields/fields.h"
#include "io/files/openfile.h"
#include "io/reader/filesource.h"
#include "rung/gridrule.h"

namespace regrid2x {

// The statuses that follow a companion's table of its own: a file of the
// state that cannot be read ends with regrid2x's status for it.
inline constexpr const char* unreadable_state_statuses =
    "; a file of the state that cannot be read, regrid2x's status for it (24 a file cut short, 59 or 64 a "
    "number that cannot be read).";

// How a state's files are read.
struct StateReading {
  // Under fine names (unit 10, the fine writer's largest text, no value
  // after W), else coarse ones (unit 1).
  bool fine_names = false;
  std::optional<GridCells> asked;  // --grid
  OpenFor purpose = OpenFor::Inspection;
  // The coarse W file's value after W, kept here when given.
  FieldArray* w_extra = nullptr;
  // Sees the grid taken before any array is made for it, and throws the
  // refusal of a grid the caller cannot take.
  void (*refuse)(const GridTaken&) = nullptr;
  // The arrays of the grid of twice the resolution too, for a regrid.
  bool fine_arrays = true;
  std::array<ByteTap*, 3> taps{};
  // Up to this many threads: the U and W files each on a thread of its own
  // beside the F file's, where all three are regular files.  The arrays
  // and every failure are the same as a reading in turn.
  int threads = 1;
};

// The state of the files at paths (F, U, W) into the coarse arrays of a,
// which are made here for the grid taken (take_grid) with the grid's
// coordinates.  Each file holds one record per point of that grid, k
// running fastest; a record past the last is not read, and a file with a
// tap is read on to its end.  Throws the Failure: a reader's, with
// regrid2x's status (a file cut short 24, a bad number 59 or 64), or a
// first or last record whose coordinates are not the grid's (2), where the
// grid is held to them.
GridTaken read_state_files(const std::array<std::string, 3>& paths, const StateReading& how, Fields& a);

// The grid the grid rule takes for the state whose F file is f_path, from
// its first record alone, for a tool that hands the state to another: a
// regular file's first record is read (a FIFO or a device never is), and
// where it cannot be, the grid is the one asked, or else regrid2x's own of
// the names, whose reader then says what is wrong with the file.  With
// hold_asked, a grid asked is held to that first record too, and refused
// (status 2) where it is another grid's.
GridTaken grid_of_state(const std::string& f_path, bool fine_names, const std::optional<GridCells>& asked,
                        bool hold_asked = false);

}  // namespace regrid2x
