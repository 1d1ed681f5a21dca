// Layer grid: coordinates and boundary layers; uses fields.
//
// Coordinates of the coarse and fine staggered grids.
#pragma once

#include "fields/fields.h"

namespace regrid2x {

// Cell centres (X, Z, X2, Z2) lie half a cell inside each cell, so the
// outer x centres fall half a cell outside the domain (periodic images);
// the outer z centres are then moved onto the walls z = 0 and z = 1.  Faces
// (X_U, Z_W, X_U2, Z_W2) run from bound to bound.
void makegrids(CoordArray& X, CoordArray& Z, CoordArray& X_U, CoordArray& Z_W, CoordArray& X2, CoordArray& Z2,
               CoordArray& X_U2, CoordArray& Z_W2);

}  // namespace regrid2x
