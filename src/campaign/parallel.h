// The jobs of a campaign, one regrid2x-job a state of a list, run by GNU
// parallel, with on a terminal one line kept up to date.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace regrid2x::campaign {

struct JobsAsked {
  std::string parallel;  // GNU parallel's path, and regrid2x-job's
  std::string job;
  std::string list;  // the list parallel reads, NUL-ended fields, four a state
  std::size_t states = 0;
  std::string log;                 // the job log parallel writes
  int jobs = 0;                    // 0: one a CPU
  int timeout = 0;                 // seconds; 0: no bound
  std::vector<std::string> flags;  // the jobs' options (--check-only, --netcdf, --grid=G)
  std::string list_id;             // the list's identity, in every answer
  bool rerun = false;              // what the jobs say appended to campaign.out, not over it
};

// Runs the jobs to their end, what they and parallel say into
// campaign.out; on a terminal (standard error), one line of the states done,
// those failed so far and the time left.  An interrupt, a hang-up or a
// termination is handed on to parallel, which ends its jobs as it ends
// them, and the campaign goes on to its summary.  Returns parallel's status as a
// shell gives it; throws a Failure when it cannot be started.
int run_jobs(const JobsAsked& asked);

// The first line of `parallel --version` names GNU parallel: another
// program of that name (moreutils') takes none of its options.
bool is_gnu_parallel(const std::string& path);

}  // namespace regrid2x::campaign
