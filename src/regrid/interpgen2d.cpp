#include "regrid/interpgen2d.h"

#include <algorithm>
#include <stdexcept>

namespace regrid2x {
namespace {

// The value at (xt, zt) from the bracket cell [xl, xh] x [zl, zh] with
// corner values f11 = f(xl, zl), f21 = f(xh, zl), f12 = f(xl, zh),
// f22 = f(xh, zh).  Every operation is a separate IEEE operation in the order
// written; comparisons with a NaN are false.
double cell_value(double xt, double zt, double xl, double xh, double zl, double zh, double f11,
                  double f21, double f12, double f22) {
  if (xt == xl && zt == zl) return f11;
  if (xt == xh && zt == zl) return f21;
  if (xt == xh && zt == zh) return f22;
  if (xt == xl && zt == zh) return f12;
  if (xt == xl || xt == xh) {
    const double a = (zh - zt) / (zh - zl);
    const double b = (zt - zl) / (zh - zl);
    return xt == xl ? a * f11 + b * f12 : a * f21 + b * f22;
  }
  if (zt == zl || zt == zh) {
    const double c = (xh - xt) / (xh - xl);
    const double d = (xt - xl) / (xh - xl);
    return zt == zl ? c * f11 + d * f21 : c * f12 + d * f22;
  }
  const double D = (xh - xl) * (zh - zl);
  const double w11 = ((xh - xt) * (zh - zt)) / D;
  const double w21 = ((xt - xl) * (zh - zt)) / D;
  const double w22 = ((xt - xl) * (zt - zl)) / D;
  const double w12 = ((xh - xt) * (zt - zl)) / D;
  return ((w11 * f11 + w21 * f21) + w22 * f22) + w12 * f12;
}

}  // namespace

FieldArray interpgen2d(const FieldArray& f, const CoordArray& x, const CoordArray& z,
                       const CoordArray& x2, const CoordArray& z2) {
  FieldArray result(x2.size(), z2.size());
  interpgen2d(result, f, x, z, x2, z2);
  return result;
}

void interpgen2d(FieldArray& result, const FieldArray& f, const CoordArray& x,
                 const CoordArray& z, const CoordArray& x2, const CoordArray& z2) {
  const int nx = f.ni(), nz = f.nk(), n2x = x2.size(), n2z = z2.size();
  if (nx < 2 || nz < 2 || x.size() < nx || z.size() < nz) {
    throw std::invalid_argument("interpgen2d: the source needs at least 2 x 2 nodes");
  }
  if (result.ni() != n2x || result.nk() != n2z) {
    throw std::invalid_argument("interpgen2d: the result must be shaped by the targets");
  }
  // Each element is written once, in storage order: by the sweep where it
  // reaches, with +0.0 where it does not.
  int kz = 2;
  int k = 1;
  for (; k <= n2z; ++k) {
    const double zt = z2(k);
    if (zt > z(nz)) break;
    double* row = result.column(k);
    int ix = 2;
    int i = 1;
    for (; i <= n2x; ++i) {
      const double xt = x2(i);
      if (xt > x(nx) || xt < x(1)) break;
      if (xt > x(ix)) ++ix;
      if (zt > z(kz)) ++kz;
      row[i - 1] = cell_value(xt, zt, x(ix - 1), x(ix), z(kz - 1), z(kz), f(ix - 1, kz - 1),
                              f(ix, kz - 1), f(ix - 1, kz), f(ix, kz));
    }
    std::fill(row + (i - 1), row + n2x, 0.0);
  }
  if (k <= n2z) std::fill(result.column(k), result.data() + result.size(), 0.0);
}

}  // namespace regrid2x
