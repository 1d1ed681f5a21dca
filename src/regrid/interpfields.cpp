#include "regrid/interpfields.h"

#include "regrid/interpgen2d.h"

namespace regrid2x {

// No fine field is an input of the interpolation, so each result is written
// straight into its fine field: the same values as through a temporary, and
// the four fields of the cell centres, on the same grids, in one sweep.
std::array<std::function<void()>, 3> interpolations(Fields& a) {
  return {
      [&a] {
        interpgen2d({&a.TEMP2, &a.ALPHA2, &a.PRESS2, &a.MU2}, {&a.TEMP, &a.ALPHA, &a.PRESS, &a.MU}, a.X, a.Z, a.X2,
                    a.Z2);
      },
      [&a] { interpgen2d(a.U2, a.U, a.X_U, a.Z, a.X_U2, a.Z2); },
      [&a] { interpgen2d(a.W2, a.W, a.X, a.Z_W, a.X2, a.Z_W2); },
  };
}

void interpfields(Fields& a) {
  for (const std::function<void()>& sweep : interpolations(a)) sweep();
}

}  // namespace regrid2x
