#include "grid/fillbounds.h"

namespace regrid2x {
namespace {

void wall_value(FieldArray& f, int k, double value) {
  for (int i = 1; i <= f.ni(); ++i) f(i, k) = value;
}

// Wall row k takes the values of the row half a cell inside.
void zero_gradient(FieldArray& f, int wall_row, int inner_row) {
  for (int i = 1; i <= f.ni(); ++i) f(i, wall_row) = f(i, inner_row);
}

// Column 1 is the image of the last interior column, the last column the
// image of column 2.
void periodic_columns(FieldArray& f, int k_first, int k_last) {
  const int last = f.ni();
  for (int k = k_first; k <= k_last; ++k) f(1, k) = f(last - 1, k);
  for (int k = k_first; k <= k_last; ++k) f(last, k) = f(2, k);
}

void cell_centred_layer(FieldArray& f) {
  const int top = f.nk();
  for (int i = 2; i <= f.ni() - 1; ++i) {
    f(i, 1) = f(i, 2);
    f(i, top) = f(i, top - 1);
  }
  periodic_columns(f, 1, top);
}

}  // namespace

void fillbounds(FieldArray& TEMP, FieldArray& U, FieldArray& W, FieldArray& ALPHA, FieldArray& PRESS, FieldArray& MU) {
  wall_value(TEMP, 1, 1.0);
  wall_value(TEMP, TEMP.nk(), 0.0);
  periodic_columns(TEMP, 1, TEMP.nk());
  zero_gradient(U, 1, 2);
  zero_gradient(U, U.nk(), U.nk() - 1);
  periodic_columns(W, 1, W.nk());
  cell_centred_layer(ALPHA);
  cell_centred_layer(PRESS);
  cell_centred_layer(MU);
}

}  // namespace regrid2x
