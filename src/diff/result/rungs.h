// States of two or three rungs of the ladder brought to one grid: the
// coarsest one's, each finer state coarsened as many times as it takes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/stateid.h"
#include "diff/result/state.h"

namespace regrid2x::diff {

// A state coarsened for the comparison: its letter among the states ('A',
// 'B', 'C'), and from which grid to which.
struct Coarsening {
  char state;
  GridCells from, to;
};

// The grid the states are compared on, the coarsest of theirs.  Three
// states must be three successive rungs, coarse to fine (each grid twice
// the resolution of the one before): otherwise the refusal (status 2)
// naming the three grids.
GridCells compared_grid(const std::vector<DiffInput>& inputs, const std::vector<DiffState>& states);

// Each state finer than grid on grid: each field's column coarsened by
// the coarsening's rules, once for each rung between, x and z the points
// of grid, and a coarse W file's value after W left out (it is no field).
// The coarsenings made, in the order of the states.
std::vector<Coarsening> coarsen_to(GridCells grid, std::vector<DiffState>& states);

}  // namespace regrid2x::diff
