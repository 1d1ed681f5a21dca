// The regridding plan: each fine field from its coarse field.
#pragma once

#include "fields/fields.h"

namespace regrid2x {

// TEMP2, ALPHA2, PRESS2, MU2 on the cell centres, U2 on the u-points, W2 on
// the w-points; the first four in one sweep, then U2, then W2.
void interpfields(Fields& a);

}  // namespace regrid2x
