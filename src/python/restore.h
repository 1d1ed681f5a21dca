// A Dataset's state, held to regrid2x-restart's rules over its arrays:
// regridded as regrid2x regrids it, or written back as restart writes it.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "base/stateid.h"
#include "fields/fields.h"
#include "python/statefile.h"
#include "restart/statevariables.h"

namespace regrid2x::python {

// A Dataset's state, as restart reads it: the arrays of a run, and the
// coarse W file's value after W.
struct DatasetState {
  bool fine = false;
  Fields a;
  FieldArray w_extra;
};

// The state (fine or coarse) of a Dataset's variables, held to restart's
// rules, with restart's words and status (w_extra as --w-extra): on
// regrid2x's own grid of its names, with the arrays of the regrid too; or
// with any_grid, on the grid its dimensions give, as regrid2x-restart
// takes it (to write its files).
std::unique_ptr<DatasetState> read_dataset_state(const restart::StateVariables& variables, bool fine,
                                                 const std::optional<double>& w_extra, bool any_grid = false);

// The fine state of the coarse state s: each fine file's variables with
// the values that the text regrid2x writes for them reads back as, and that
// text's SHA-256.  The coarse values are those regrid2x reads from the
// files restart writes.
std::array<FileValues, 3> regrid_state_read(DatasetState& s);

// Before the state is read: names that lead to one file, and (without
// force) a file that exists, refused as restart refuses them.
void refuse_state_paths(const std::array<std::string, 3>& paths, bool force);

// The three files of s at paths, by restart's writer: the same bytes,
// whole or not at all, an existing file replaced only with force.
void write_state_read(const DatasetState& s, const std::array<std::string, 3>& paths, bool force);

// The state s on the grid of half the resolution, as regrid2x-coarsen
// writes it (each value the mean of its fine cell's or face's by the
// coarsening's rules, w_extra the value after W): each coarse file's
// variables, and the SHA-256 of the text regrid2x-coarsen writes of it;
// and that grid.  A state of the bottom of the family, which has no grid
// of half its resolution, is a usage error.
struct CoarsenedState {
  std::array<FileValues, 3> files;
  GridCells grid;
};
CoarsenedState coarsen_state_read(const DatasetState& s, double w_extra);

}  // namespace regrid2x::python
