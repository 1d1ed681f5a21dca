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

// The state of the NetCDF file at path by restart's rules (read_state):
// its fields into the allocated arrays of a, and for the coarse state the
// W file's value after W into w_extra.  A file that is no NetCDF file, or
// a netCDF-3 file shorter than its header describes, cannot be used (4);
// memory or the library that cannot be had is 41.  A file without a
// _FillValue for a variable marks its points never written with the
// type's default fill value, unless a netCDF-4 file says it never fills.
void read_netcdf_state(const std::string& path, bool fine, const std::optional<double>& w_extra_value,
                       const std::optional<StateAsked>& state, Fields& a, FieldArray& w_extra);

}  // namespace regrid2x::restart
