// The exit statuses of regrid2x-refine, the table that its man page lists.
#pragma once

#include "report/failure.h"
#include "rung/readstate.h"
#include "rung/writestate.h"

namespace regrid2x::refine {

inline constexpr int written_status = 0;

inline constexpr ExitStatus statuses[] = {
    {written_status, "the fine files are written"},
    {usage_status, "a usage error, or a state whose coordinates are not those of the grid taken"},
    {output_status, "a file that cannot be written, or a name that is another's"},
    {exists_status, "a fine file exists, without --force, or was made while the state was read"},
    {report_status, "the help or the version could not be written on standard output"},
    {resources_status, "memory that cannot be had"},
};

// After the table: a file of the state that cannot be read.
inline constexpr const char* statuses_after = unreadable_state_statuses;

}  // namespace regrid2x::refine
