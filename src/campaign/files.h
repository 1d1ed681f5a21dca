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
// The identity of the list, 32 hexadecimal digits made afresh with each
// list: every answer of the campaign's jobs carries it, and only answers
// that do are the campaign's.
inline constexpr const char* id_file = "campaign.id";
// The lock that one campaign at a time holds in the folder for its whole
// run; the file stays, the lock goes with the campaign.
inline constexpr const char* lock_file = "campaign.lock";
// Where the jobs hand their answers back to the campaign that runs them,
// SEQ.json a state, while it runs.
inline constexpr const char* handed_back_folder = "campaign.answers";
// --list: one state a line, "NNN FOLDER", the list of the Slurm script.
inline constexpr const char* lines_file = "states.txt";

}  // namespace regrid2x::campaign
