// Layer regrid: interpgen2d and the plan; uses base and fields.
//
// Interpolation of a field from one rectilinear grid onto another.
#pragma once

#include <array>

#include "fields/fields.h"

namespace regrid2x {

// The field f, given at the nodes (x(i), z(k)) of a source grid, at the
// nodes (x2(i), z2(k)) of a target grid: a new array of x2.size() x
// z2.size() values.  A target node on a source node copies its value, one
// on a source grid line is interpolated along that line, any other is
// bilinear in the source cell that brackets it.  The brackets only move
// forward, one source node per target node at most, while the targets are
// swept in ascending order; a row whose z lies above z(nz) ends the sweep, a
// node whose x lies outside [x(1), x(nx)] ends its row, and everything the
// sweep does not reach is +0.0.
//
// Expects f at least 2 x 2, x and z at least as long as f's extents (else
// throws std::invalid_argument), ascending coordinates, and target spacing
// no coarser than the source spacing; outside these it extrapolates from the
// cell its brackets reached.
FieldArray interpgen2d(const FieldArray& f, const CoordArray& x, const CoordArray& z, const CoordArray& x2,
                       const CoordArray& z2);

// The same into result, which must have the shape x2.size() x z2.size().
void interpgen2d(FieldArray& result, const FieldArray& f, const CoordArray& x, const CoordArray& z,
                 const CoordArray& x2, const CoordArray& z2);

// Four fields of one shape on the same grids, each into its result, in one
// sweep: the same values as four calls, each weight computed once for the
// four.
void interpgen2d(const std::array<FieldArray*, 4>& results, const std::array<const FieldArray*, 4>& fs,
                 const CoordArray& x, const CoordArray& z, const CoordArray& x2, const CoordArray& z2);

// The target rows k = first..last (from 1) of a sweep, and only those: the
// same values there as the whole sweep's, so that parts of the rows may be
// swept at once on threads of their own.
struct TargetRows {
  int first, last;
};
void interpgen2d(FieldArray& result, const FieldArray& f, const CoordArray& x, const CoordArray& z,
                 const CoordArray& x2, const CoordArray& z2, TargetRows rows);
void interpgen2d(const std::array<FieldArray*, 4>& results, const std::array<const FieldArray*, 4>& fs,
                 const CoordArray& x, const CoordArray& z, const CoordArray& x2, const CoordArray& z2, TargetRows rows);

}  // namespace regrid2x
