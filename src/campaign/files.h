// The files a campaign keeps in the folder it is run from: one name each.
#pragma once

namespace regrid2x::campaign {

// Its states, each as four fields ended by a NUL: the folder, N1, N2, N3.
// A state's place in it, from 1, is its index everywhere else.
inline constexpr const char* list_file = "campaign.list";
// GNU parallel's job log of the run, a row a state, its Seq the index.
inline constexpr const char* log_file = "campaign.log";
// What the jobs and GNU parallel said.
inline constexpr const char* said_file = "campaign.out";
// The summary.
inline constexpr const char* summary_file = "campaign.json";
// A rerun's own list, of the states that failed, and its job log.
inline constexpr const char* rerun_list_file = "campaign-rerun.list";
inline constexpr const char* rerun_log_file = "campaign-rerun.log";
// --list: one state a line, "NNN FOLDER", the list of the Slurm script.
inline constexpr const char* lines_file = "states.txt";

}  // namespace regrid2x::campaign
