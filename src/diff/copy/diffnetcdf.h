// The difference as fields (--netcdf): A, B and A - B of every field (and
// of W_EXTRA) on the state's own dimensions, coordinates and bounds, the
// check's copy's schema, with the files and their SHA-256 and the
// tolerances, in one CF NetCDF file.
#pragma once

#include <string>

#include "diff/result/comparison.h"
#include "netcdf/gridfile.h"
#include "output/outcome.h"

namespace regrid2x::diff {

// From a result compared with the fields and the digests asked; written
// whole through the output writer, the same bytes for the same file name.
Outcome write_diff_netcdf(const std::string& path, const DiffResult& result, NetcdfFormat format);

}  // namespace regrid2x::diff
