// What a state file's name looks like, whatever its digits: the names that
// regrid2x reads and writes, which no other output may ever take.
#pragma once

#include <string_view>

namespace regrid2x {

// Whether name (a last path component) is one that regrid2x could give a
// state file: f, u or w, then three characters each a digit 1-9, a blank
// or an asterisk (a digit out of range), then nothing or "hr".  Trailing
// blanks are dropped when a file is opened, so "f12" and "f" are the coarse
// names of 1 2 0 and 0 0 0; a fine name keeps its blanks ("f12 hr").
bool is_state_file_name(std::string_view name);

// The start of the name of a job's private folder beside a state's files
// (".regrid2x-job.123.XXXXXX"), where regrid2x writes the fine files before
// they are put in place: its links to the coarse files are no state of the
// folder's, and a campaign never walks into it.
inline constexpr std::string_view private_folder_prefix = ".regrid2x-job.";

}  // namespace regrid2x
