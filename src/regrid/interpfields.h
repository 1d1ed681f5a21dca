// The regridding plan: each fine field from its coarse field.
#pragma once

#include <array>
#include <functional>

#include "fields/fields.h"

namespace regrid2x {

// TEMP2, ALPHA2, PRESS2, MU2 on the cell centres, U2 on the u-points, W2 on
// the w-points; the first four in one sweep, then U2, then W2.
void interpfields(Fields& a);

// The same three sweeps, each a task of its own: none reads what another
// writes, so they may run at once, each in the caller's floating-point
// mode, and give the same bits in any order.
std::array<std::function<void()>, 3> interpolations(Fields& a);

}  // namespace regrid2x
