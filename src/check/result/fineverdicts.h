// Whether the fine files are exactly what regrid2x writes for the coarse
// state: each read once, its bytes both parsed into the fine state and
// compared with the text rendered afresh, so that the figures and the
// verdict always describe the same bytes.
#pragma once

#include <array>

#include "check/result/finestate.h"
#include "check/result/result.h"
#include "driver/steps.h"
#include "fields/fields.h"
#include "io/reader/filesource.h"

namespace regrid2x::check {

// fresh holds the fine fields of a fresh regrid.  Opens each fine file for
// inspection (nothing created), one at a time, reads it into fine_state and
// compares it; ends the run as regrid2x does for the same fault in a coarse
// file, on unit 10.  A file with a tap (F, U, W in that order) is read to
// its end, every byte shown to the tap, even after a difference.
std::array<FineVerdict, 3> read_and_compare_fine_state(const StateNames& fine, const Fields& fresh,
                                                       FineState& fine_state, const std::array<ByteTap*, 3>& taps = {});

}  // namespace regrid2x::check
