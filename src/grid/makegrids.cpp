#include "grid/makegrids.h"

namespace regrid2x {
namespace {

// The spacing of the grid whose cell centres, one outside each end
// included, are the n values of c: 4 / (n - 2) along x and 1 / (n - 2)
// along z, a power of two (1/128 at 512 x 128), computed exactly.
double spacing(const CoordArray& centres, double length) { return length / (centres.size() - 2); }

// Every value is a multiple of half the spacing, a power of two, far inside
// the exact range of a double, so each product and difference is exact in
// any mode.
void faces(CoordArray& c, double spacing) {
  for (int i = 1; i <= c.size(); ++i) c(i) = static_cast<double>(i - 1) * spacing;
}

void centres(CoordArray& c, double spacing) {
  for (int i = 1; i <= c.size(); ++i) c(i) = static_cast<double>(i - 1) * spacing - spacing / 2;
}

}  // namespace

void makegrids(CoordArray& X, CoordArray& Z, CoordArray& X_U, CoordArray& Z_W, CoordArray& X2, CoordArray& Z2,
               CoordArray& X_U2, CoordArray& Z_W2) {
  const double coarse_spacing = spacing(X, 4.0), fine_spacing = coarse_spacing / 2;
  centres(X, coarse_spacing);
  centres(Z, coarse_spacing);
  faces(X_U, coarse_spacing);
  faces(Z_W, coarse_spacing);
  centres(X2, fine_spacing);
  centres(Z2, fine_spacing);
  faces(X_U2, fine_spacing);
  faces(Z_W2, fine_spacing);
  // The outer z centres sit on the walls.
  Z(1) = 0.0;
  Z(Z.size()) = 1.0;
  if (Z2.size() == 0) return;  // no fine grid made
  Z2(1) = 0.0;
  Z2(Z2.size()) = 1.0;
}

}  // namespace regrid2x
