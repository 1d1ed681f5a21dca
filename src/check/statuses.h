// The exit statuses of regrid2x-check, the table that its man page lists.
#pragma once

#include "report/failure.h"

namespace regrid2x::check {

inline constexpr int identical_status = 0;
inline constexpr int differs_status = 1;

// A coarse file that cannot be read ends the check with regrid2x's own
// diagnostic and status (24, 59, 64, 9, 30, 39).
inline constexpr ExitStatus statuses[] = {
    {identical_status, "the three fine files are identical to a fresh regrid"},
    {differs_status, "a fine file is not"},
    {usage_status, "a usage error"},
    {output_status, "the fingerprints cannot be taken, or the picture or the NetCDF file could not be written"},
    {report_status, "the report, the help or the version could not be written on standard output"},
    {resources_status, "memory, or libnetcdf, that cannot be had"},
};

}  // namespace regrid2x::check
