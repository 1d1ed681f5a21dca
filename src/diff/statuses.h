// The exit statuses of regrid2x-diff, the table that its man page lists.
#pragma once

#include "report/failure.h"

namespace regrid2x::diff {

inline constexpr int alike_status = 0;
inline constexpr int different_status = 1;

// A file that cannot be read whole ends the run with the status of
// regrid2x's readers (24, 59, 64, 9, 30, 39).
inline constexpr ExitStatus statuses[] = {
    {alike_status, "identical, or within the tolerances"},
    {different_status, "different"},
    {usage_status, "a usage error"},
    {output_status, "the picture or the NetCDF file could not be written, or SHA-256 is not available"},
    {report_status, "the report could not be written"},
    {resources_status, "memory, or libnetcdf, that cannot be had"},
};

}  // namespace regrid2x::diff
