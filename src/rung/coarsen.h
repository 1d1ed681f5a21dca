// Layer rung: a state on any grid of the family, as the companions read
// and write it.
//
// A state on the grid of half the resolution: each coarse value the mean
// of the fine values of its cell or face, each divided before the sum, in
// the order that keeps a cell's mean and a face's flux the fine ones, to
// rounding, and values near the largest double finite.
#pragma once

#include "fields/fields.h"
#include "fields/statefiles.h"

namespace regrid2x {

// The value at the point (i, k) of the coarser grid, of the staggering,
// from fine, the field on the grid of twice its resolution:
// - a cell centre, ((a/4 + b/4) + c/4) + d/4 of the four fine cells of the
//   coarse cell, a and b the lower pair in x order, c and d the upper pair:
//   fine i in {2i - 2, 2i - 1} and k in {2k - 2, 2k - 1};
// - a u-point, a/2 + b/2 of the fine faces (2i - 1, 2k - 2) and
//   (2i - 1, 2k - 1);
// - a w-point, a/2 + b/2 of the fine faces (2i - 2, 2k - 1) and
//   (2i - 1, 2k - 1).
// In the floating-point mode of the caller (regrid2x's, flush to zero,
// for the companions).
inline double coarsened(const FieldArray& fine, Staggering s, int i, int k) {
  switch (s) {
    case Staggering::Centre:
      return ((fine(2 * i - 2, 2 * k - 2) / 4 + fine(2 * i - 1, 2 * k - 2) / 4) + fine(2 * i - 2, 2 * k - 1) / 4) +
             fine(2 * i - 1, 2 * k - 1) / 4;
    case Staggering::U:
      return fine(2 * i - 1, 2 * k - 2) / 2 + fine(2 * i - 1, 2 * k - 1) / 2;
    case Staggering::W:
      return fine(2 * i - 2, 2 * k - 1) / 2 + fine(2 * i - 1, 2 * k - 1) / 2;
  }
  return 0.0;
}

// Every point of coarse that a state file holds, on the grid its extents
// give (cells_of), from fine.
void coarsen_field(const FieldArray& fine, Staggering s, FieldArray& coarse);

}  // namespace regrid2x
