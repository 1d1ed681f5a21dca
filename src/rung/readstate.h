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

// The state of the files at paths (F, U, W), under coarse names (unit 1,
// the W file's value after W, kept in w_extra when given) or fine ones
// (unit 10, the fine writer's largest text), into the coarse arrays of a,
// which are made here for the grid taken (take_grid) with the grid's
// coordinates.  Each file holds one record per point of that grid, k
// running fastest; a record past the last is not read, and a file with a
// tap is read on to its end.  Throws the Failure: a reader's, with
// regrid2x's status (a file cut short 24, a bad number 59 or 64), or a
// first or last record whose coordinates are not the grid's (2), where the
// grid is held to them.
// refuse, when given, sees the grid taken before any array is made for it
// and throws the refusal of a grid the caller cannot take.
GridTaken read_state_files(const std::array<std::string, 3>& paths, bool fine_names,
                           const std::optional<GridCells>& asked, OpenFor purpose, Fields& a,
                           FieldArray* w_extra = nullptr, void (*refuse)(const GridTaken&) = nullptr,
                           const std::array<ByteTap*, 3>& taps = {});

}  // namespace regrid2x
