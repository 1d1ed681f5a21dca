// A campaign summed up: each state of its list counted once, by its answer
// or, where it left none that is this campaign's, by how its job ended;
// campaign.json, and the summary line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "campaign/joblog.h"
#include "campaign/options.h"
#include "campaign/statelist.h"
#include "report/jsonobject.h"

namespace regrid2x::campaign {

// A state that failed: its index in the list, from 1, and why:
// "status N" (its answer's status), "not run: WHY" (a name of the state's
// was a symbolic link), "timed out", "killed", "no answer".
struct FailedState {
  std::size_t index = 0;
  std::string reason;
};

struct Summary {
  std::size_t states = 0, identical = 0, different = 0;
  std::vector<FailedState> failed;
  JobFlags flags;  // the jobs' options
};

// The summary of the states of a list: each counted by its answer
// (answers[i] for the state i + 1) or, where it has none, by its job's row,
// when it has one (rows[i]).
Summary summed_up(const std::vector<ListedState>& states, const std::vector<std::optional<json>>& answers,
                  const std::vector<JobRow>& rows);

// A summary whose failed states ran again: each counted anew by its answer
// and row of the rerun (answers[i] and rows[i] for before.failed[i]), the
// other states as they were.
Summary summed_again(Summary before, const std::vector<std::optional<json>>& answers, const std::vector<JobRow>& rows);

// The states' own answer files, as after a Slurm job array: each answer
// that carries the identity of the list, the others none, whatever their
// dates.
std::vector<std::optional<json>> answers_of_list(const std::vector<ListedState>& states, const std::string& list_id);

// campaign.json's object, and the states of a list as a summary gives
// them back (the list's own, for --rerun).  summary_of throws a Failure (6)
// naming campaign.json when it is no summary of that list.
json summary_object(const Summary& s, const std::vector<ListedState>& states);
Summary summary_of(const json& object, const std::vector<ListedState>& states);

// "30 states: 27 identical, 1 different, 2 failed (campaign.json)".
std::string summary_line(const Summary& s);

// 0 every state identical, 1 one different and none failed, 4 one failed.
int status_of(const Summary& s);

}  // namespace regrid2x::campaign
