/*
 * Settles which grid a state's files lie on and words the refusals. take_grid runs on the F file's
 * first record, and its GridTaken drives the rest: the refusals at either end of the family and,
 * where held_to_coordinates is set, end_point and holds_point on end records, with
 * coordinates_refused returned for the caller to throw.
 */
#include "rung/gridrule.h"

#include <charconv>
#include <cmath>

namespace regrid2x {
namespace {

// The shortest text that reads back as v.
std::string shortest(double v) {
  // to_chars writes no terminating null, hence the string built up to the end pointer; a double's
  // shortest text fits in 24 characters.
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// Where want is 0, as at the first u-point's x, only the spacing term is left; a NaN compares
// false, so it is near nothing.
bool near(double got, double want, double spacing) {
  return std::fabs(got - want) <= coordinate_tolerance * spacing + text_rounding * std::fabs(want);
}

}  // namespace

std::optional<GridCells> grid_of_first_centre(double x, double z) {
  for (int cells_z = GridCells::fewest_z; cells_z <= GridCells::most_z; cells_z *= 2) {
    const GridCells grid = GridCells::of_z(cells_z);
    const double h = grid.spacing();
    if (near(x, h / 2, h) && near(z, h / 2, h)) return grid;
  }
  return std::nullopt;
}

GridTaken take_grid(const std::optional<GridCells>& asked, bool fine_names, double first_x, double first_z) {
  // The record is not looked at here: a wrong grid asked for shows only when the coordinates are
  // checked.
  if (asked) return {*asked, true, true};
  const GridCells own = GridCells::regrid2x_of(fine_names);
  const std::optional<GridCells> found = grid_of_first_centre(first_x, first_z);
  // A point that is no member's, such as the 0, 0 that grid_of_state passes before it has read a
  // record, falls through to own.
  if (found && *found != own) return {*found, true, false};
  return {own, false, false};
}

std::string why_not_refined(const GridCells& grid) {
  if (grid.cells_z <= GridCells::most_z / 2) return {};
  return "the state's grid " + grid.text() + " is the top of the family: it has no grid of twice the resolution";
}

std::string why_not_coarsened(const GridCells& grid) {
  if (grid.cells_z >= 2 * GridCells::fewest_z) return {};
  return "the state's grid " + grid.text() +
         " is the bottom of the family: it has no grid of half the resolution to be coarsened to";
}

void refuse_the_top(const GridTaken& taken) {
  if (const std::string why = why_not_refined(taken.grid); !why.empty()) throw failure(usage_status, why);
}

void refuse_the_bottom(const GridTaken& taken) {
  if (const std::string why = why_not_coarsened(taken.grid); !why.empty()) throw failure(usage_status, why);
}

std::array<double, 2> end_point(const GridCells& grid, Staggering s, bool last) {
  const double h = grid.spacing();
  // First: the lowest cell centre, u-point or w-point; last: the highest.
  const double x = s == Staggering::U ? 0.0 : h / 2, z = s == Staggering::W ? 0.0 : h / 2;
  if (!last) return {x, z};
  // The last point mirrors the first in a domain of 4 by 1: with 128 cells in z, h is 0.0078125
  // and the centres end at (3.99609375, 0.99609375).
  return {4 - x, 1 - z};
}

bool holds_point(const GridCells& grid, double x, double z, double want_x, double want_z) {
  return near(x, want_x, grid.spacing()) && near(z, want_z, grid.spacing());
}

Failure coordinates_refused(const std::string& path, const GridTaken& taken, const char* which, double x, double z,
                            double want_x, double want_z) {
  const std::string grid = taken.grid.text();
  std::string why = path + ": its " + which + " record holds x = " + shortest(x) + ", z = " + shortest(z) +
                    ", where the grid " + grid + " (" +
                    (taken.asked ? "given with --grid" : "found from the F file's first record") +
                    ") has x = " + shortest(want_x) + ", z = " + shortest(want_z) +
                    ": give --grid NXxNZ with the grid of the state's files";
  return failure(usage_status, why);
}

}  // namespace regrid2x
