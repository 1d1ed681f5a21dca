// Layer check: regrid2x-check, one result of a check and its renderings
// (table, JSON, picture, NetCDF copy); on the tool's layers and every floor,
// with the digest floor for the fingerprints.
//
// The reading of a state and its check: the coarse files read, regridded
// afresh, the fine files read and compared with that regrid, the figures
// and the notes, in one result.
#pragma once

#include "check/result/finestate.h"
#include "check/result/result.h"
#include "driver/steps.h"
#include "fields/fields.h"

namespace regrid2x::check {

// The state of the names coarse and fine, named by digits, into the
// allocated arrays of a (which hold the fresh regrid afterwards), w_extra
// (the coarse W file's value after W) and fine_state (the fine files'
// values), all of which outlive the result.
// With fingerprints, the SHA-256 of each of the six files is taken as it
// is read.  With outputs_asked (a picture or a NetCDF copy), a state not
// read whole has a note that none is made.  A file that cannot be read, or
// a fine name that is a coarse file, ends the run as regrid2x ends it.
CheckResult check_state(const std::array<std::int32_t, 3>& digits, const std::optional<GridCells>& grid,
                        const StateNames& coarse, const StateNames& fine, Fields& a, FieldArray& w_extra,
                        FineState& fine_state, bool fingerprints, bool outputs_asked);

}  // namespace regrid2x::check
