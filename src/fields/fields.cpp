#include "fields/fields.h"

#include "io/fail.h"

namespace regrid2x {

namespace detail {
std::unique_ptr<double[], FreeDoubles> zeroed_block(std::size_t n) {
  if (n == 0) return nullptr;
  auto* p = static_cast<double*>(std::calloc(n, sizeof(double)));
  if (p == nullptr) fail(Error::NoMemory);
  return std::unique_ptr<double[], FreeDoubles>(p);
}
}  // namespace detail

void allocfields(Fields& a) {
  constexpr int cx = coarse_cells_x, cz = coarse_cells_z;
  constexpr int fx = fine_cells_x, fz = fine_cells_z;
  a.W = FieldArray(cx + 2, cz + 1);
  a.Z_W = CoordArray(cz + 1);
  a.X = CoordArray(cx + 2);
  a.Z = CoordArray(cz + 2);
  a.TEMP = FieldArray(cx + 2, cz + 2);
  a.U = FieldArray(cx + 1, cz + 2);
  a.ALPHA = FieldArray(cx + 2, cz + 2);
  a.PRESS = FieldArray(cx + 2, cz + 2);
  a.X2 = CoordArray(fx + 2);
  a.Z2 = CoordArray(fz + 2);
  a.X_U2 = CoordArray(fx + 1);
  a.Z_W2 = CoordArray(fz + 1);
  a.W2 = FieldArray(fx + 2, fz + 1);
  a.U2 = FieldArray(fx + 1, fz + 2);
  a.TEMP2 = FieldArray(fx + 2, fz + 2);
  a.ALPHA2 = FieldArray(fx + 2, fz + 2);
  a.PRESS2 = FieldArray(fx + 2, fz + 2);
  a.MU = FieldArray(cx + 2, cz + 2);
  a.MU2 = FieldArray(fx + 2, fz + 2);
  a.X_U = CoordArray(cx + 1);
}

void freefields(Fields& a) {
  a.W = {};
  a.Z_W = {};
  a.X = {};
  a.Z = {};
  a.TEMP = {};
  a.U = {};
  a.ALPHA = {};
  a.PRESS = {};
  a.X2 = {};
  a.Z2 = {};
  a.X_U2 = {};
  a.Z_W2 = {};
  a.W2 = {};
  a.U2 = {};
  a.TEMP2 = {};
  a.ALPHA2 = {};
  a.PRESS2 = {};
  a.MU = {};
  a.MU2 = {};
  a.X_U = {};
}

}  // namespace regrid2x
