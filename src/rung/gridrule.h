// Layer rung: a state on any grid of the family, as the companions read
// and write it.
//
// The grid of a state's files: the member that the F file's first record
// names, or the one --grid names, held to the coordinates of each file's
// first and last records.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "base/stateid.h"
#include "fields/statefiles.h"
#include "report/failure.h"

namespace regrid2x {

// How near a coordinate read must lie to the grid's: within a
// ten-thousandth of the spacing, and besides within the rounding of the
// fine files' text, whose five digits put 3.9990234375 at 3.999 (half a
// unit in the fifth digit: at most 5e-5 of the coordinate).  A first cell
// centre (h/2, h/2) tells each member from the next (h/2 from h/4) with
// room to spare.
inline constexpr double coordinate_tolerance = 1e-4;
inline constexpr double text_rounding = 5e-5;

// The member whose first cell centre (h/2, h/2) the point (x, z) is, to
// within the tolerance above; none where no member's is.
std::optional<GridCells> grid_of_first_centre(double x, double z);

// The grid a companion takes for files under the names (coarse or fine):
// the grid asked with --grid, or else the member found from the F file's
// first record where it is not regrid2x's own grid of those names (512 x
// 128, or 1024 x 256 for the hr names), or else that grid of regrid2x's.
// held_to_coordinates says whether each file's first and last records must
// hold its coordinates: for every grid asked or found, never for regrid2x's
// own taken for want of another, which is read exactly as regrid2x reads it.
struct GridTaken {
  GridCells grid;
  bool held_to_coordinates = false;
  bool asked = false;  // by --grid
};
GridTaken take_grid(const std::optional<GridCells>& asked, bool fine_names, double first_x, double first_z);

// Why a state of the grid cannot be refined (the top of the family has no
// grid of twice the resolution) or coarsened (the bottom has none of half
// it); empty where it can.
std::string why_not_refined(const GridCells& grid);
std::string why_not_coarsened(const GridCells& grid);

// The refusal (status 2) of a state of the top of the family: for a tool
// that refines or checks a refine; and of the bottom, for one that
// coarsens.
void refuse_the_top(const GridTaken& taken);
void refuse_the_bottom(const GridTaken& taken);

// The coordinates (x, z) of the first point of the staggering that a
// state file holds on the grid, or with last of its last: the record a file
// starts with, or ends with.
std::array<double, 2> end_point(const GridCells& grid, Staggering s, bool last);

// Whether (x, z), read from a record, is the point (want_x, want_z) of the
// grid, to within the tolerance above.
bool holds_point(const GridCells& grid, double x, double z, double want_x, double want_z);

// The refusal (status 2) of a file whose record at `which` ("first" or
// "last") holds (x, z) where the grid taken has (want_x, want_z).
Failure coordinates_refused(const std::string& path, const GridTaken& taken, const char* which, double x, double z,
                            double want_x, double want_z);

}  // namespace regrid2x
