/*
 * Picks the grid on which two or three states are compared and brings the finer states to it.
 * compared_grid runs first, on the states as read; its result goes to coarsen_to, which replaces
 * each finer state's columns in place and returns a record of what it coarsened. Both go by the
 * grid in a state's taken member, which coarsen_to leaves at the original one, so a second call
 * would take coarsened columns for fine ones.
 */
#include "diff/result/rungs.h"

#include <cstring>

#include "fields/fields.h"
#include "grid/makegrids.h"
#include "report/failure.h"
#include "rung/coarsen.h"

namespace regrid2x::diff {
namespace {

// A file's columns on grid: x and z the grid's own coordinates of its
// points, then each field coarsened from the file's grid.
FileColumns coarsened_columns(const FileColumns& f, GridCells from, GridCells to, const Fields& coordinates) {
  const StateFile& file = *f.file;
  FileColumns c;
  c.path = f.path;
  c.file = f.file;
  c.points = file.points(to);
  // Two coordinate columns and the fields; a value after them in the source file is not carried
  // over.
  c.columns = 2 + static_cast<std::size_t>(file.nfields);
  c.values = FieldArray(static_cast<int>(c.columns), static_cast<int>(c.count()));
  const auto each_point = [](const HeldPoints& p, auto visit) {
    std::size_t point = 0;
    for (int i = p.i_first(); i <= p.i_last(); ++i) {
      for (int k = p.k_first(); k <= p.k_last(); ++k) visit(point++, i, k);
    }
  };
  const CoordArray& x = x_coordinates(coordinates, file.staggering, false);
  const CoordArray& z = z_coordinates(coordinates, file.staggering, false);
  double* const out = c.values.data();
  each_point(c.points, [&](std::size_t p, int i, int k) {
    // Values lie point by point: with 4 fields a row has 6 columns, so column 2 of point 3 is at 3
    // x 6 + 2 = 20.
    out[p * c.columns] = x(i);
    out[p * c.columns + 1] = z(k);
  });
  for (std::size_t column = 2; column < c.columns; ++column) {
    FieldArray field = field_array(from, file.staggering);
    each_point(f.points, [&](std::size_t p, int i, int k) { field(i, k) = f.at(p, column); });
    // One halving a pass, so 2048x512 reaches 512x128 in two. Equality is the only exit: the
    // target must be a whole number of halvings below the source.
    for (GridCells grid = from; grid != to; grid = grid.halved()) {
      FieldArray coarse = field_array(grid.halved(), file.staggering);
      coarsen_field(field, file.staggering, coarse);
      field = std::move(coarse);
    }
    each_point(c.points, [&](std::size_t p, int i, int k) { out[p * c.columns + column] = field(i, k); });
  }
  return c;
}

}  // namespace

GridCells compared_grid(const std::vector<DiffInput>& inputs, const std::vector<DiffState>& states) {
  GridCells grid = states[0].taken.grid;
  for (const DiffState& s : states) {
    // Strictly less, so on a tie the earlier state's grid stays.
    if (s.taken.grid.cells_z < grid.cells_z) grid = s.taken.grid;
  }
  if (states.size() == 3 && (states[1].taken.grid != states[0].taken.grid.doubled() ||
                             states[2].taken.grid != states[1].taken.grid.doubled())) {
    throw usage_failure("'" + inputs[0].name + "', '" + inputs[1].name + "' and '" + inputs[2].name +
                        "' are states of " + states[0].taken.grid.text() + ", " + states[1].taken.grid.text() +
                        " and " + states[2].taken.grid.text() +
                        ": three states must be three successive rungs, coarse to fine, each of twice the "
                        "resolution of the one before");
  }
  return grid;
}

std::vector<Coarsening> coarsen_to(GridCells grid, std::vector<DiffState>& states) {
  std::vector<Coarsening> made;
  Fields coordinates;
  allocfields(coordinates, grid, false);
  makegrids(coordinates.X, coordinates.Z, coordinates.X_U, coordinates.Z_W, coordinates.X2, coordinates.Z2,
            coordinates.X_U2, coordinates.Z_W2);
  for (std::size_t n = 0; n < states.size(); ++n) {
    DiffState& s = states[n];
    const GridCells from = s.taken.grid;
    if (from == grid) continue;
    for (FileColumns& f : s.files) f = coarsened_columns(f, from, grid, coordinates);
    // The letter follows the state's place in the input: index 1 gives B.
    made.push_back({static_cast<char>('A' + n), from, grid});
  }
  return made;
}

}  // namespace regrid2x::diff
