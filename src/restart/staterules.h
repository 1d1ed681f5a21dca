// Layer restart: regrid2x-restart, the way back from a NetCDF file to the
// files of a state.
//
// restart's rules for a state's variables, from a NetCDF file or a
// Dataset's arrays alike: which variables, on which dimensions, of which
// type, with no missing point, at the grid's coordinates.
#pragma once

#include <optional>

#include "fields/fields.h"
#include "restart/options.h"
#include "restart/statevariables.h"

namespace regrid2x::restart {

// The coarse fields TEMP ... W of source (or with fine the fine ones, TEMP2
// ... W2) at the points the state files hold, and the coordinates of those
// points, into the allocated arrays of a; for the coarse state also the W
// file's value after W into w_extra (at W's extents), from W_EXTRA or, when
// the source has none, as w_extra_value.  Each variable is found by its
// name and its dimensions by theirs, in either order; double or float
// (widened exactly), never packed; a _FillValue or missing_value is
// allowed, but a value equal to one (other than NaN), or to the default
// fill value that MissingMarks gives, is refused as a missing point.  The
// coordinates are the grid's (makegrids), into a; a coordinate variable of
// the source must hold exactly them.  Throws the Failure, which names the
// source, the variable and the point: an input that cannot be used (4), or
// a command line that does not fit it (--w-extra for a source that holds
// W_EXTRA: a usage error).
//
// A source of several states (regrid2x-export's, along the dimension
// state) is read at the state asked; one of several without one asked, a
// state it does not hold, or one asked of a source of one, is a usage
// error that lists its states, and a state held twice cannot be used.  A
// source whose coordinate state is a scalar (one state selected in xarray)
// is a source of one.
void read_state(const StateVariables& source, bool fine, const std::optional<double>& w_extra_value,
                const std::optional<StateAsked>& state, Fields& a, FieldArray& w_extra,
                const std::optional<GridCells>& only = std::nullopt);

}  // namespace regrid2x::restart
