// The files of a state, F, U and W, on either grid: which points each holds
// and the order of the fields on its lines.  The coarse readers, the fine
// text, regrid2x-check's reader, its figures and its picture all take these
// facts from here.
#pragma once

#include <array>
#include <cstddef>

#include "fields/fields.h"

namespace regrid2x {

// Where a field's values lie in a cell: at its centre, on its left and right
// faces (u-points), or on its lower and upper faces (w-points).
enum class Staggering { Centre, U, W };

// The points of a field that a state file holds, on a grid of cells_x x
// cells_z cells: the cell centres i = 2..cells_x + 1, k = 2..cells_z + 1;
// u-points from i = 1 (both boundary faces, x = 0 and x = 4), w-points from
// k = 1 (both walls, z = 0 and z = 1).  Each line of the file is one point,
// k running fastest.
struct HeldPoints {
  Staggering staggering;
  int cells_x, cells_z;

  constexpr int i_first() const { return staggering == Staggering::U ? 1 : 2; }
  constexpr int i_last() const { return cells_x + 1; }
  constexpr int k_first() const { return staggering == Staggering::W ? 1 : 2; }
  constexpr int k_last() const { return cells_z + 1; }
  constexpr std::size_t count() const {
    return static_cast<std::size_t>(i_last() - i_first() + 1) * static_cast<std::size_t>(k_last() - k_first() + 1);
  }
};

// The six fields of a state, in the order of the files and of their lines.
enum class StateField { TEMP, ALPHA, PRESS, MU, U, W };
inline constexpr std::array<StateField, 6> state_fields = {StateField::TEMP, StateField::ALPHA, StateField::PRESS,
                                                           StateField::MU,   StateField::U,     StateField::W};
inline constexpr std::array<const char*, 6> state_field_names = {"TEMP", "ALPHA", "PRESS", "MU", "U", "W"};
constexpr const char* name_of(StateField f) { return state_field_names[static_cast<std::size_t>(f)]; }

// One file of a state.  Each line holds x, z, then the fields in this
// order; a coarse W line has one value more after W, never used.
struct StateFile {
  char letter;  // of its name
  Staggering staggering;
  std::array<StateField, 4> fields;
  int nfields;
  int coarse_extra_values;

  HeldPoints points(GridCells cells) const { return {staggering, cells.cells_x, cells.cells_z}; }
  // On regrid2x's two grids.
  HeldPoints coarse_points() const { return points(GridCells::regrid2x_coarse()); }
  HeldPoints fine_points() const { return points(GridCells::regrid2x_fine()); }
};

// F, U and W, in the order they are read and written.
inline constexpr std::array<StateFile, 3> state_files = {{
    {'f', Staggering::Centre, {StateField::TEMP, StateField::ALPHA, StateField::PRESS, StateField::MU}, 4, 0},
    {'u', Staggering::U, {StateField::U}, 1, 0},
    {'w', Staggering::W, {StateField::W}, 1, 1},
}};

// The file that holds a field, and the staggering of its points.
constexpr const StateFile& file_of(StateField f) {
  return state_files[f == StateField::U ? 1 : f == StateField::W ? 2 : 0];
}

// The grid whose field of the staggering an array of these extents is: a
// field has one layer of boundary entries around the cells (NX + 2 x NZ +
// 2), but none outside its boundary faces (U: NX + 1, W: NZ + 1).
// The readers take the grid of a file from the arrays it is read into.
inline GridCells cells_of(const FieldArray& field, Staggering s) {
  return {field.ni() - (s == Staggering::U ? 1 : 2), field.nk() - (s == Staggering::W ? 1 : 2)};
}
// An array of those extents, the inverse of cells_of.
inline FieldArray field_array(GridCells cells, Staggering s) {
  return FieldArray(cells.cells_x + (s == Staggering::U ? 1 : 2), cells.cells_z + (s == Staggering::W ? 1 : 2));
}

// The coordinates of a staggering's points among a run's arrays: x of the
// cell centres (X) or of the u-points (X_U), z of the cell centres (Z) or of
// the w-points (Z_W); on the fine grid the arrays with the suffix 2.
const CoordArray& x_coordinates(const Fields& a, Staggering s, bool fine);
const CoordArray& z_coordinates(const Fields& a, Staggering s, bool fine);
CoordArray& x_coordinates(Fields& a, Staggering s, bool fine);
CoordArray& z_coordinates(Fields& a, Staggering s, bool fine);

// A field's coarse and fine arrays among a run's.
FieldArray& coarse_field(Fields& a, StateField f);
const FieldArray& coarse_field(const Fields& a, StateField f);
FieldArray& fine_field(Fields& a, StateField f);
const FieldArray& fine_field(const Fields& a, StateField f);

}  // namespace regrid2x
