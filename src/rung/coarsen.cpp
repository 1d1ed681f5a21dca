/*
 * Halves a field's resolution on the grid that coarse's own extents give, so coarse must be
 * allocated before the call.
 */
#include "rung/coarsen.h"

namespace regrid2x {

void coarsen_field(const FieldArray& fine, Staggering s, FieldArray& coarse) {
  const HeldPoints p{s, cells_of(coarse, s).cells_x, cells_of(coarse, s).cells_z};
  for (int k = p.k_first(); k <= p.k_last(); ++k) {
    for (int i = p.i_first(); i <= p.i_last(); ++i) coarse(i, k) = coarsened(fine, s, i, k);
  }
}

}  // namespace regrid2x
