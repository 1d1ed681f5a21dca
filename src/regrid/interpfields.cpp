#include "regrid/interpfields.h"

#include "regrid/interpgen2d.h"

namespace regrid2x {

// No fine field is an input of the interpolation, so each result is written
// straight into its fine field: the same values as through a temporary.
void interpfields(Fields& a) {
  interpgen2d(a.TEMP2, a.TEMP, a.X, a.Z, a.X2, a.Z2);
  interpgen2d(a.ALPHA2, a.ALPHA, a.X, a.Z, a.X2, a.Z2);
  interpgen2d(a.PRESS2, a.PRESS, a.X, a.Z, a.X2, a.Z2);
  interpgen2d(a.MU2, a.MU, a.X, a.Z, a.X2, a.Z2);
  interpgen2d(a.U2, a.U, a.X_U, a.Z, a.X_U2, a.Z2);
  interpgen2d(a.W2, a.W, a.X, a.Z_W, a.X2, a.Z_W2);
}

}  // namespace regrid2x
