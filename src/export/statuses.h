// The exit statuses of regrid2x-export, the table that its man page lists.
#pragma once

#include "report/failure.h"

namespace regrid2x::exporter {

inline constexpr int written_status = 0;

// A state file that cannot be read ends the export with regrid2x's own
// diagnostic and status (24, 59, 64, 9, 30, 39).
inline constexpr ExitStatus statuses[] = {
    {written_status, "the NetCDF file is written"},
    {usage_status, "a usage error"},
    {output_status, "the NetCDF file cannot be written, or the fingerprints cannot be taken"},
    {report_status, "the help or the version could not be written on standard output"},
    {resources_status, "memory, or libnetcdf, that cannot be had"},
};

}  // namespace regrid2x::exporter
