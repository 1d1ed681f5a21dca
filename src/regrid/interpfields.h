// The regridding plan: each fine field from its coarse field.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "fields/fields.h"

namespace regrid2x {

// TEMP2, ALPHA2, PRESS2, MU2 on the cell centres, U2 on the u-points, W2 on
// the w-points; the first four in one sweep, then U2, then W2.
void interpfields(Fields& a);

// The same three sweeps, each a task of its own: none reads what another
// writes, so they may run at once, each in the caller's floating-point
// mode, and give the same bits in any order.
std::array<std::function<void()>, 3> interpolations(Fields& a);

// The same sweeps, each cut into parts of its target rows, about as many
// parts in all as asked, each part's share of the work alike (a row of the
// four cell-centred fields weighs four of U2's or W2's): tasks that may
// run at once in any order, with the same bits as the whole sweeps.
std::vector<std::function<void()>> interpolations(Fields& a, int parts);

}  // namespace regrid2x
