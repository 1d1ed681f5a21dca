/*
 * Counts a campaign's states from their answers and job rows, and turns the result into a JSON
 * object, a line of text and an exit status. A first run goes through summed_up; a rerun reads the
 * earlier object back with summary_of and hands that Summary to summed_again, which replaces its
 * failures. Both count through one helper, so a state is judged alike in either. The helper never
 * sets the flags: summed_up leaves them at their defaults, to be filled in before summary_object
 * writes them.
 */
#include "campaign/summary.h"

#include <optional>
#include <string>

#include "campaign/files.h"
#include "campaign/handedback.h"
#include "campaign/statuses.h"
#include "report/failure.h"

namespace regrid2x::campaign {
namespace {

// Counts the state index (from 1) by its answer or, without one, by its
// job's row.
void count(Summary& s, std::size_t index, const std::optional<json>& answer, const JobRow& row) {
  // The keys are tried in a fixed order and by type, so an answer whose "identical" is no boolean
  // falls through to the next test instead of throwing.
  if (answer && answer->contains("identical") && (*answer)["identical"].is_boolean()) {
    ++((*answer)["identical"].get<bool>() ? s.identical : s.different);
  } else if (answer && answer->contains("not_run") && (*answer)["not_run"].is_string()) {
    // Tested before "status", as an answer may hold both: {"status": 8, "not_run": WHY} is listed
    // as "not run: WHY", not as "status 8".
    s.failed.push_back({index, "not run: " + (*answer)["not_run"].get<std::string>()});
  } else if (answer && answer->contains("status") && (*answer)["status"].is_number_integer()) {
    s.failed.push_back({index, "status " + std::to_string((*answer)["status"].get<long long>())});
  } else {
    s.failed.push_back({index, row.reason()});
  }
}

}  // namespace

Summary summed_up(const std::vector<ListedState>& states, const std::vector<std::optional<json>>& answers,
                  const std::vector<JobRow>& rows) {
  Summary s;
  s.states = states.size();
  for (std::size_t n = 0; n < states.size(); ++n) {
    // Either vector may be shorter than the list: a state past its end counts as one without an
    // answer, or with a default row.
    count(s, n + 1, n < answers.size() ? answers[n] : std::nullopt, n < rows.size() ? rows[n] : JobRow());
  }
  return s;
}

Summary summed_again(Summary before, const std::vector<std::optional<json>>& answers, const std::vector<JobRow>& rows) {
  // The old failures are taken out first because count appends the new ones to the same vector;
  // clear() makes the moved-from vector surely empty.
  const std::vector<FailedState> again = std::move(before.failed);
  before.failed.clear();
  for (std::size_t n = 0; n < again.size(); ++n) {
    // n is the place among the old failures, not in the list. With failures 3, 4, 5 and 6 and
    // answers identical, none, different, none, states 4 and 6 stay failed under their own
    // indices.
    count(before, again[n].index, n < answers.size() ? answers[n] : std::nullopt, n < rows.size() ? rows[n] : JobRow());
  }
  return before;
}

std::vector<std::optional<json>> answers_of_list(const std::vector<ListedState>& states, const std::string& list_id) {
  std::vector<std::optional<json>> answers;
  for (const ListedState& state : states) {
    std::optional<json> answer = answer_at(state.answer());
    const bool of_list = answer && answer->contains("list") && (*answer)["list"].is_string() &&
                         (*answer)["list"].get<std::string>() == list_id;
    // A foreign answer leaves an empty place rather than being skipped, so that answers[i] still
    // belongs to state i + 1.
    answers.push_back(of_list ? std::move(answer) : std::nullopt);
  }
  return answers;
}

json summary_object(const Summary& s, const std::vector<ListedState>& states) {
  json object = object_header(campaign_schema_version);
  object["states"] = s.states;
  object["identical"] = s.identical;
  object["different"] = s.different;
  object["failed"] = s.failed.size();
  json failed = json::array();
  for (const FailedState& f : s.failed) {
    // Indices count from 1; the caller must pass the list that the summary was made from.
    const ListedState& state = states[f.index - 1];
    failed.push_back({{"index", f.index}, {"folder", state.folder}, {"state", state.digits}, {"reason", f.reason}});
  }
  object["failed_states"] = std::move(failed);
  object["check_only"] = s.flags.check_only;
  object["netcdf"] = s.flags.netcdf;
  if (s.flags.grid) object["grid"] = s.flags.grid->text();
  object["list"] = list_file;
  return object;
}

Summary summary_of(const json& object, const std::vector<ListedState>& states) {
  const auto wrong = [](const std::string& why) {
    return failure(folder_status, std::string(summary_file) + " is no summary of " + list_file + ": " + why);
  };
  const auto count = [&](const char* key) -> std::size_t {
    // Negative numbers and fractions are refused here, before get could convert them.
    if (!object.contains(key) || !object[key].is_number_unsigned()) throw wrong(std::string("no count ") + key);
    return object[key].get<std::size_t>();
  };
  const auto flag = [&](const char* key) {
    // Unlike a count, a flag that is absent or no boolean reads as false.
    return object.contains(key) && object[key].is_boolean() && object[key].get<bool>();
  };
  if (!object.is_object()) throw wrong("it holds no object");
  Summary s;
  s.states = count("states");
  s.identical = count("identical");
  s.different = count("different");
  s.flags.check_only = flag("check_only");
  s.flags.netcdf = flag("netcdf");
  if (object.contains("grid")) {
    s.flags.grid = object["grid"].is_string() ? read_grid_text(object["grid"].get<std::string>()) : std::nullopt;
    if (!s.flags.grid) throw wrong("its grid is no grid of the family");
  }
  if (s.states != states.size()) {
    throw wrong("it counts " + std::to_string(s.states) + " states, the list holds " + std::to_string(states.size()));
  }
  if (!object.contains("failed_states") || !object["failed_states"].is_array()) throw wrong("no failed_states");
  for (const json& f : object["failed_states"]) {
    if (!f.is_object() || !f.contains("index") || !f["index"].is_number_unsigned() || !f.contains("state") ||
        !f["state"].is_string() || !f.contains("reason") || !f["reason"].is_string()) {
      throw wrong("a failed state without its index, state and reason");
    }
    const std::size_t index = f["index"].get<std::size_t>();
    // The range is tested first, as an index of 0 would wrap in index - 1. Comparing the digits
    // catches a list whose order has changed though its length has not.
    if (index < 1 || index > states.size() || states[index - 1].digits != f["state"].get<std::string>()) {
      throw wrong("its failed state " + std::to_string(index) + " is not that state of the list");
    }
    s.failed.push_back({index, f["reason"].get<std::string>()});
  }
  // The failures are counted from the array itself; the object's "failed" number is not consulted.
  if (s.identical + s.different + s.failed.size() != s.states) throw wrong("its counts do not add up to its states");
  return s;
}

std::string summary_line(const Summary& s) {
  return std::to_string(s.states) + (s.states == 1 ? " state: " : " states: ") + std::to_string(s.identical) +
         " identical, " + std::to_string(s.different) + " different, " + std::to_string(s.failed.size()) + " failed (" +
         summary_file + ")\n";
}

int status_of(const Summary& s) {
  // A failure outranks a difference: 1 different and 2 failed give 4, not 1.
  if (!s.failed.empty()) return failed_status;
  return s.different > 0 ? different_status : identical_status;
}

}  // namespace regrid2x::campaign
