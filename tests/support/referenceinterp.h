// interpgen2d's rules node by node, exactly as stated, without any
// planning: the reference that the sweep, and the regrid of every grid of
// the family, must give the same bits as.
#pragma once

#include "fields/fields.h"

namespace testing_support {

using regrid2x::CoordArray;
using regrid2x::FieldArray;

// The rules node by node, exactly as stated, without any planning: the
// sweep must give the same bits on any grids, however odd.
inline FieldArray reference_interpgen2d(const FieldArray& f, const CoordArray& x, const CoordArray& z,
                                        const CoordArray& x2, const CoordArray& z2) {
  FieldArray r(x2.size(), z2.size());
  const int nx = f.ni(), nz = f.nk();
  int kz = 2;
  for (int k = 1; k <= z2.size(); ++k) {
    const double zt = z2(k);
    if (zt > z(nz)) break;
    int ix = 2;
    for (int i = 1; i <= x2.size(); ++i) {
      const double xt = x2(i);
      if (xt > x(nx) || xt < x(1)) break;
      if (xt > x(ix)) ++ix;
      if (zt > z(kz)) ++kz;
      const double xl = x(ix - 1), xh = x(ix), zl = z(kz - 1), zh = z(kz);
      const double f11 = f(ix - 1, kz - 1), f21 = f(ix, kz - 1), f12 = f(ix - 1, kz), f22 = f(ix, kz);
      double v;
      if (xt == xl && zt == zl)
        v = f11;
      else if (xt == xh && zt == zl)
        v = f21;
      else if (xt == xh && zt == zh)
        v = f22;
      else if (xt == xl && zt == zh)
        v = f12;
      else if (xt == xl || xt == xh) {
        const double a = (zh - zt) / (zh - zl), b = (zt - zl) / (zh - zl);
        v = xt == xl ? a * f11 + b * f12 : a * f21 + b * f22;
      } else if (zt == zl || zt == zh) {
        const double c = (xh - xt) / (xh - xl), d = (xt - xl) / (xh - xl);
        v = zt == zl ? c * f11 + d * f21 : c * f12 + d * f22;
      } else {
        const double D = (xh - xl) * (zh - zl);
        const double w11 = ((xh - xt) * (zh - zt)) / D, w21 = ((xt - xl) * (zh - zt)) / D;
        const double w22 = ((xt - xl) * (zt - zl)) / D, w12 = ((xh - xt) * (zt - zl)) / D;
        v = ((w11 * f11 + w21 * f21) + w22 * f22) + w12 * f12;
      }
      r(i, k) = v;
    }
  }
  return r;
}

}  // namespace testing_support
