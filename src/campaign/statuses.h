// Layer campaign: regrid2x-campaign, one regrid2x-job a state over every
// folder below the ones given, under GNU parallel, summed up in
// campaign.json; on the report, output and command floors.
//
// The exit statuses of regrid2x-campaign, the table that its man page lists.
#pragma once

#include "report/failure.h"

namespace regrid2x::campaign {

inline constexpr int identical_status = 0;
inline constexpr int different_status = 1;            // a state different, none failed
inline constexpr int written_status = output_status;  // the campaign's list, log or campaign.json not written
inline constexpr int failed_status = 4;               // a state failed, timed out, was killed or left no answer
inline constexpr int line_status = 5;                 // --list: a folder's name that cannot be a line of states.txt
inline constexpr int folder_status = 6;               // a folder, or the campaign's own files, cannot be read
inline constexpr int no_state_status = 7;             // the folders hold no state
inline constexpr int busy_status = 8;                 // another campaign runs in the folder
inline constexpr int not_found_status = 127;          // GNU parallel or a tool of the jobs not on the PATH

inline constexpr ExitStatus statuses[] = {
    {identical_status, "every state is identical to its fresh regrid"},
    {different_status, "a state is different and none failed"},
    {usage_status, "a usage error"},
    {written_status, "the campaign's list, job log or campaign.json could not be written"},
    {failed_status, "a state failed, timed out, was killed or left no answer"},
    {line_status, "with --list, a folder's name holds a line feed or ends in a carriage return"},
    {folder_status,
     "a FOLDER, or a folder below it, is missing or cannot be read, or so is the campaign's list or campaign.json"},
    {no_state_status, "the folders hold no state"},
    {busy_status, "another regrid2x-campaign runs in the folder it is run from; nothing was written"},
    {report_status, "the summary line, the help or the version could not be written on standard output"},
    {resources_status, "memory that cannot be had"},
    {not_found_status, "GNU parallel, regrid2x-job, regrid2x or regrid2x-check is not on the PATH"},
};

}  // namespace regrid2x::campaign
