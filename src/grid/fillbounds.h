// The boundary layer of the coarse fields: the outermost rows and columns
// that the coarse files do not hold.
#pragma once

#include "fields/fields.h"

namespace regrid2x {

// TEMP: 1.0 on the wall z = 0 and 0.0 on the wall z = 1 across the whole
// width, then periodic columns in x (corners included).  U: zero gradient
// normal to each wall.  W: periodic columns in x.  ALPHA, PRESS and MU: zero
// gradient at the walls, then periodic columns in x, so that the fine values
// next to the edges are interpolated from real neighbours.
void fillbounds(FieldArray& TEMP, FieldArray& U, FieldArray& W, FieldArray& ALPHA, FieldArray& PRESS, FieldArray& MU);

}  // namespace regrid2x
