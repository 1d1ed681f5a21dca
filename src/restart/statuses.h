// The exit statuses of regrid2x-restart, the table that its man page lists.
#pragma once

#include "report/failure.h"
#include "rung/writestate.h"

namespace regrid2x::restart {

inline constexpr int written_status = 0;
// Kept for a source that cannot itself be used; a command line that does not fit a sound source,
// such as --w-extra where it holds W_EXTRA, ends with usage_status.
inline constexpr int input_status = 4;

// The statuses not defined above come from the included headers, so a value changed there changes
// this table too.
inline constexpr ExitStatus statuses[] = {
    {written_status, "the files are written"},
    {usage_status, "a usage error"},
    {output_status, "a file that cannot be written, or a name that is another's"},
    {input_status,
     "an input that cannot be used (missing, not a NetCDF file, cut short, a variable missing, packed or of the "
     "wrong shape or type, coordinates not the grid's, a missing value, a state held twice)"},
    {exists_status, "a file of the state exists, without --force, or was made while the state was read"},
    {report_status, "the help or the version could not be written on standard output"},
    {resources_status, "memory, or libnetcdf, that cannot be had"},
};

}  // namespace regrid2x::restart
