// Layer restart: regrid2x-restart, the way back from a NetCDF file to the
// files of a state; on the tool's layers and the report, output, command and
// netcdf floors, and no drawing or hashing library.
//
// The state that a NetCDF file holds, read back into the arrays of a run:
// the way back from the copy that regrid2x-check --netcdf writes, or from
// one that xarray wrote after an edit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "fields/fields.h"
#include "restart/options.h"

namespace regrid2x::restart {

// The coarse fields TEMP ... W of the file at path (or with fine the fine
// ones, TEMP2 ... W2) at the points the state files hold, and the
// coordinates of those points, into the allocated arrays of a; for the
// coarse state also the W file's value after W into w_extra (at W's
// extents), from W_EXTRA or, when the file has none, as w_extra_value.
// Each variable is found by its name and its dimensions by theirs, in
// either order; double or float (widened exactly), never packed; a
// _FillValue or missing_value attribute is allowed, but a value equal to it
// (other than NaN), or to the type's default fill value where there is no
// _FillValue, is refused as a missing point.  The coordinates are the
// grid's (makegrids), into a; a coordinate variable of the file must hold
// exactly them.  A netCDF-3 file shorter than its header describes is
// refused.  Throws the Failure, which names the file, the variable and the
// point: an input that cannot be used (4), memory or the library that
// cannot be had (41), or a command line that does not fit the file
// (--w-extra for a file that holds W_EXTRA: a usage error).
//
// A file of several states (regrid2x-export's, along the dimension state)
// is read at the state asked; a file of several without one asked, a state
// it does not hold, or one asked of a file of one, is a usage error that
// lists the file's states, and a state held twice cannot be used.  A file
// whose coordinate state is a scalar (one state selected in xarray) is a
// file of one.
void read_netcdf_state(const std::string& path, bool fine, const std::optional<double>& w_extra_value,
                       const std::optional<StateAsked>& state, Fields& a, FieldArray& w_extra);

// The same of a NetCDF file of one state in memory (a Dataset that the
// Python package made a file of), named name in what is said of it.
void read_netcdf_state_in_memory(const std::string& name, std::string& memory, bool fine,
                                 const std::optional<double>& w_extra_value, Fields& a, FieldArray& w_extra);

}  // namespace regrid2x::restart
