// The fine writers: the fine F, U and W files of the regridded state.
#pragma once

#include "base/namefield.h"
#include "fields/fields.h"

namespace regrid2x {

// Writes, one file after another, each closed before the next is opened:
//  DNAME: X2, Z2, TEMP2, ALPHA2, PRESS2, MU2 for i = 2..1025, k = 2..257;
//  UNAME: X_U2, Z2, U2 for i = 1..1025, k = 2..257;
//  WNAME: X2, Z_W2, W2 for i = 2..1025, k = 1..257;
// one line per point with k running fastest, every value in scientific
// text, one blank between values, a line feed at the end.  An existing
// file ends up holding exactly the new lines.  Ends the run on any failure.
void writefine(const NameField& DNAME, const NameField& UNAME, const NameField& WNAME, const CoordArray& X2,
               const CoordArray& Z2, const CoordArray& X_U2, const CoordArray& Z_W2, const FieldArray& TEMP2,
               const FieldArray& ALPHA2, const FieldArray& PRESS2, const FieldArray& MU2, const FieldArray& U2,
               const FieldArray& W2);

}  // namespace regrid2x
