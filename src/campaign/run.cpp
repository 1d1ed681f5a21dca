#include "campaign/run.h"

#include <optional>
#include <string>
#include <vector>

#include "base/stdstreams.h"
#include "campaign/files.h"
#include "campaign/handedback.h"
#include "campaign/joblog.h"
#include "campaign/keptfiles.h"
#include "campaign/lock.h"
#include "campaign/options.h"
#include "campaign/parallel.h"
#include "campaign/statelist.h"
#include "campaign/statuses.h"
#include "campaign/summary.h"
#include "command/process.h"
#include "report/jsonobject.h"
#include "report/reporter.h"
#include "report/standard.h"

namespace regrid2x::campaign {
namespace {

// A program's absolute path on the PATH, looked up once.  One found
// through an entry that is not absolute (., an empty one, bin) inside a
// folder of the campaign's is the data's, not the user's own: it is never
// run.  One through an absolute entry is the user's, wherever it lies.
std::string tool(const char* name, const std::vector<std::string>& folders) {
  FoundOnPath found = found_on_path(name);
  if (found.path.empty()) throw failure(not_found_status, std::string(name) + " is not on the PATH");
  if (found.through_relative_entry) {
    for (const std::string& folder : folders) {
      if (lies_in(found.path, folder)) {
        throw failure(not_found_status, std::string(name) + " found through a relative entry of the PATH lies in " +
                                            folder + " (" + found.path +
                                            "), a folder of the campaign's, whose programs are not run");
      }
    }
  }
  return found.path;
}

std::string gnu_parallel(const std::vector<std::string>& folders) {
  std::string path = tool("parallel", folders);
  if (!is_gnu_parallel(path)) {
    throw failure(not_found_status, "the parallel on the PATH (" + path +
                                        ") is not GNU parallel: its --version names another (Debian's package "
                                        "parallel is GNU parallel)");
  }
  return path;
}

// The job's path, once the tools it runs are found too: a campaign whose
// every job would end for want of one is refused before it starts.
std::string job_and_its_tools(bool check_only, const std::vector<std::string>& folders) {
  if (!check_only) (void)tool("regrid2x", folders);
  (void)tool("regrid2x-check", folders);
  return tool("regrid2x-job", folders);
}

// The folders of a list's states, for a rerun's tools.
std::vector<std::string> folders_of(const std::vector<ListedState>& states) {
  std::vector<std::string> folders;
  for (const ListedState& s : states) {
    if (folders.empty() || folders.back() != s.folder) folders.push_back(s.folder);
  }
  return folders;
}

// The states of the folders and of every folder below them, as the job
// lists them; none is a campaign of nothing.
std::vector<ListedState> campaign_states(const CampaignOptions& o, const std::string& job) {
  std::vector<ListedState> states = states_listed(job, folders_below(o.folders));
  if (states.empty()) {
    throw failure(no_state_status,
                  "the folders hold no state: no coarse files f, u and w of one name (f123 u123 w123) "
                  "in them or below them");
  }
  return states;
}

// The summary, with the jobs' options, written and said; the campaign's
// status.
int summed(Summary summary, const std::vector<ListedState>& states, const JobFlags& flags) {
  summary.flags = flags;
  write_kept(summary_file, json_line(summary_object(summary, states)));
  print(summary_line(summary));
  return status_of(summary);
}

// The list's identity, and the jobs' options, as --list or the run wrote
// them: "ID[ --check-only][ --netcdf][ --grid=NXxNZ]" on one line.
struct ListIdentity {
  std::string id;
  JobFlags flags;
};
ListIdentity list_identity() {
  const std::string line = read_kept(id_file);
  ListIdentity l;
  std::size_t at = 0;
  const auto word = [&]() {
    const std::size_t end = line.find_first_of(" \n", at);
    std::string w = line.substr(at, end - at);
    at = end == std::string::npos ? line.size() : end + 1;
    return w;
  };
  l.id = word();
  for (std::string w; !(w = word()).empty();) {
    if (w == "--check-only") {
      l.flags.check_only = true;
    } else if (w == "--netcdf") {
      l.flags.netcdf = true;
    } else if (w.rfind("--grid=", 0) == 0 && read_grid_text(w.substr(7))) {
      l.flags.grid = read_grid_text(w.substr(7));
    } else {
      l.id.clear();
    }
  }
  if (l.id.empty() || l.id.size() > 64 || l.id.find_first_not_of("0123456789abcdef") != std::string::npos) {
    throw failure(folder_status, std::string(id_file) + " holds no list's identity (made by the campaign or --list)");
  }
  return l;
}

// The list and its new identity, with the jobs' options, written.
std::string listed(const std::vector<ListedState>& states, const JobFlags& flags) {
  std::string id = new_list_id();
  write_kept(list_file, nul_list(states));
  std::string line = id;
  for (const std::string& w : flags.words()) line += " " + w;
  write_kept(id_file, line + "\n");
  return id;
}

// What the jobs of the states of the list at list handed back, and the
// rows of their job log at log, by their place in that list.
struct Ran {
  std::vector<std::optional<json>> answers;
  std::vector<JobRow> rows;
};
Ran ran(const CampaignOptions& o, const std::string& parallel, const std::string& job, const char* list,
        const char* log, std::size_t states, const JobFlags& flags, const std::string& id, bool rerun) {
  const HandedBack handed_back;
  const int status = run_jobs({parallel, job, list, states, log, o.jobs, o.timeout, flags.words(), id, rerun});
  // parallel's status is the number of jobs that failed, up to 101; 255 or
  // a signal is its own end, and the states it did not run have no answer.
  if (status > 101)
    Reporter::say(
        failure(0, "GNU parallel ended with status " + std::to_string(status) + " (" + said_file + " says why)"));
  Ran r;
  for (std::size_t n = 0; n < states; ++n) r.answers.push_back(handed_back.answer(n + 1));
  r.rows = rows_of(read_kept(log), states);
  return r;
}

int run(const CampaignOptions& o) {
  const std::string parallel = gnu_parallel(o.folders);
  const std::string job = job_and_its_tools(o.flags.check_only, o.folders);
  const std::vector<ListedState> states = campaign_states(o, job);
  const CampaignLock lock;  // one campaign at a time in this folder, from its first write
  const std::string id = listed(states, o.flags);
  const Ran r = ran(o, parallel, job, list_file, log_file, states.size(), o.flags, id, false);
  return summed(summed_up(states, r.answers, r.rows), states, o.flags);
}

// The states that failed run again, with the campaign's options; each
// counted anew by what its job of the rerun handed back or its row of the
// rerun's own job log, the others as campaign.json counted them.
int rerun(const CampaignOptions& o) {
  const CampaignLock lock;
  const std::vector<ListedState> states = states_of_list(read_kept(list_file), list_file);
  const std::string id = list_identity().id;
  const Summary before = summary_of(json::parse(read_kept(summary_file), nullptr, false), states);
  if (before.failed.empty()) return summed(before, states, before.flags);
  std::vector<ListedState> again;
  for (const FailedState& f : before.failed) again.push_back(states[f.index - 1]);
  const std::string parallel = gnu_parallel(folders_of(again));
  const std::string job = job_and_its_tools(before.flags.check_only, folders_of(again));
  write_kept(rerun_list_file, nul_list(again));
  const Ran r = ran(o, parallel, job, rerun_list_file, rerun_log_file, again.size(), before.flags, id, true);
  return summed(summed_again(before, r.answers, r.rows), states, before.flags);
}

// From the list and the answers alone, as after a Slurm job array: only
// answers made for this list count; the jobs' options are the list's.
int summary(const CampaignOptions& o) {
  const CampaignLock lock;
  const std::vector<ListedState> states = states_of_list(read_kept(list_file), list_file);
  const ListIdentity l = list_identity();
  JobFlags flags = l.flags;
  flags.check_only = flags.check_only || o.flags.check_only;
  flags.netcdf = flags.netcdf || o.flags.netcdf;
  if (o.flags.grid) flags.grid = o.flags.grid;
  return summed(summed_up(states, answers_of_list(states, l.id), {}), states, flags);
}

// The list, its identity with the jobs' options, and states.txt for the
// Slurm script, which takes them from there; nothing is run.
int list(const CampaignOptions& o) {
  const std::vector<ListedState> states = campaign_states(o, tool("regrid2x-job", o.folders));
  const std::string lines = lines_list(states);
  const CampaignLock lock;
  listed(states, o.flags);
  write_kept(lines_file, lines);
  print(std::to_string(states.size()) + (states.size() == 1 ? " state" : " states") + " listed in " + lines_file +
        " and " + list_file + "\n");
  return identical_status;
}

}  // namespace

int run_campaign(const CampaignOptions& o) {
  switch (o.mode) {
    case Mode::Run:
      return run(o);
    case Mode::Rerun:
      return rerun(o);
    case Mode::Summary:
      return summary(o);
    case Mode::List:
      return list(o);
  }
  return usage_status;
}

}  // namespace regrid2x::campaign
