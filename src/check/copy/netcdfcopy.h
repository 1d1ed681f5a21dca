// The NetCDF copy of a check (--netcdf): both states, on the coordinates of
// the points the files hold, the round trip of each field, and where they
// came from, in one self-describing file that the field's tools open
// (xarray, ncview, Panoply, ParaView, CDO).
#pragma once

#include <string>

#include "check/result/result.h"
#include "netcdf/gridfile.h"
#include "output/outcome.h"

namespace regrid2x::check {

// Writes the copy of r to path, netCDF-3 with 64-bit offsets or netCDF-4
// (CF-1.10), made whole in memory first; the same result gives the same
// bytes for the same file name.
Outcome write_netcdf_copy(const std::string& path, const CheckResult& result, NetcdfFormat format);

}  // namespace regrid2x::check
