// The exit statuses of regrid2x-job, the table that its man page lists.
#pragma once

#include "report/failure.h"

namespace regrid2x::job {

inline constexpr int identical_status = 0;
inline constexpr int answer_status = output_status;  // a NNN.check.json that cannot be written
inline constexpr int folder_status = 6;              // DIR missing, not a folder, or unreadable
inline constexpr int not_run_status = 8;             // a state not run: a name it writes is a symbolic link
inline constexpr int no_state_status = 7;            // DIR holds no state
inline constexpr int not_found_status = 127;         // regrid2x or regrid2x-check not on the PATH
inline constexpr int top_status = 11;                // a state of the top of the family, which cannot be refined
// A coarse file of a state given by its digits that is missing: the status
// regrid2x ends with for a coarse file it cannot read.
inline constexpr int missing_file_status = 24;

// Any other status is that of the first state that failed, in name order:
// regrid2x's (24, 59, 64, 9, 30, 39, ...) or the check's (1 a fine file that
// differs, 3 an output), or 128 + N for a step killed by signal N.
inline constexpr ExitStatus statuses[] = {
    {identical_status, "every state is identical to its fresh regrid"},
    {usage_status, "a usage error"},
    {answer_status, "a state's NNN.check.json could not be written"},
    {folder_status, "DIR is missing, not a folder, or not readable"},
    {no_state_status, "DIR holds no state"},
    {not_run_status,
     "a state was not run: a fine file's or its answer's name is a symbolic link, or a fine name is no regular file"},
    {top_status, "a state lies on the top of the family, 8192x2048, which has no grid of twice its resolution"},
    {report_status, "the states' lines, the help or the version could not be written on standard output"},
    {resources_status, "memory that cannot be had"},
    {not_found_status,
     "regrid2x or regrid2x-check is not on the PATH, or only in DIR (regrid2x-refine, for a state "
     "of another grid)"},
};

}  // namespace regrid2x::job
