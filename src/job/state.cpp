#include "job/state.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/fail.h"
#include "base/posix.h"
#include "command/process.h"
#include "driver/steps.h"
#include "job/privatefolder.h"
#include "job/statuses.h"
#include "output/outputfile.h"
#include "report/jsonobject.h"
#include "report/reporter.h"
#include "report/standard.h"
#include "rung/gridrule.h"
#include "rung/readstate.h"

namespace regrid2x::job {
namespace {

// How a step that gave no answer ended, in words.
std::string ending(const char* step, const Ran& ran) {
  if (!ran.started) return std::string(step) + " could not be started: " + ran.kept;
  if (ran.signal != 0) {
    return std::string(step) + " was killed by signal " + std::to_string(ran.signal) + " (" + strsignal(ran.signal) +
           ")";
  }
  return std::string(step) + " ended without an answer, status " + std::to_string(ran.status);
}

// Whether the check's output is its answer: one whole JSON object.
bool whole_answer(const Ran& checked) {
  if (!checked.started || checked.signal != 0) return false;
  try {
    return nlohmann::json::parse(checked.kept, nullptr, false).is_object();
  } catch (...) {
    return false;  // whatever the parser says, the output is no answer
  }
}

// The first of a state's coarse files that is missing: regrid2x would make
// it empty, and the folder would then seem to hold the state.
std::string missing_coarse_file(const std::string& folder, const FolderState& s) {
  const StateNames names = name_state(StateId{s.digits});
  for (const NameField* name : {&names.F, &names.U, &names.W}) {
    std::string path = folder + "/" + name->filename();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return path;
  }
  return {};
}

// The state's F file held with an exclusive lock while the job runs it, so
// that a second job on the same state waits for the first; jobs on other
// states run at once.  No lock where the file cannot be opened.
class StateLock {
 public:
  explicit StateLock(const std::string& f_path)
      : fd_(open_retrying(f_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    if (fd_ < 0) return;
    struct stat st;
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return;
    (void)flock_retrying(fd_, LOCK_EX);
  }
  ~StateLock() { (void)close_once(fd_); }
  StateLock(const StateLock&) = delete;
  StateLock& operator=(const StateLock&) = delete;

 private:
  int fd_;
};

// What regrid2x said on standard error, without its last line feed.
std::string said(const std::string& errors) {
  return errors.empty() || errors.back() != '\n' ? errors : errors.substr(0, errors.size() - 1);
}

// The first of a state's names that the job would write through and that
// is a symbolic link, or a fine name that is no regular file (a folder, a
// FIFO): a description of it, or nothing.  The fine names count only where
// the state is regridded; the answer's always.
std::string linked_name(const JobOptions& o, const FolderState& s, const std::string& answer) {
  std::vector<std::string> written;
  if (!o.check_only) {
    const StateNames fine = name_state(StateId{s.digits, Grid::Fine});
    for (const NameField* n : {&fine.F, &fine.U, &fine.W}) written.push_back(o.folder + "/" + n->filename());
  }
  written.push_back(answer);
  for (const std::string& path : written) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      char target[4096];
      const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
      return path + " is a symbolic link" +
             (n > 0 && static_cast<std::size_t>(n) < sizeof target
                  ? " (to " + std::string(target, static_cast<std::size_t>(n)) + ")"
                  : std::string());
    }
    if (path != answer && !S_ISREG(st.st_mode)) return path + " is no regular file";
  }
  return {};
}

// The answer of a state that was not run: its status, and what was in the
// way as the reason a campaign gives.
std::string not_run_object(const std::string& why) {
  nlohmann::ordered_json object = nlohmann::ordered_json::parse(
      failure_object(check_schema_version, not_run_status,
                     std::string(program_name()) + ": not run: " + why + "; nothing was written"),
      nullptr, false);
  object["not_run"] = why;
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// The answer with the identity of the campaign's list it was made for.
std::string with_list(const std::string& answer, const std::string& list_id) {
  nlohmann::ordered_json object = nlohmann::ordered_json::parse(answer, nullptr, false);
  if (!object.is_object()) return answer;
  object["list"] = list_id;
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// The state regridded (unless only checked) and checked: its status and
// answer.  regrid2x writes the fine files in a private folder beside the
// state's, and they are put in place together once it has written them
// whole, so that the folder holds the old three or the new three whatever
// ends the job; the check reads them there first.
void ran_state(const JobOptions& o, const FolderState& s, const Tools& tools, int& status, std::string& object) {
  const std::string id = s.id();
  const std::string digits[3] = {id.substr(0, 1), id.substr(1, 1), id.substr(2, 1)};
  const std::string missing = o.check_only ? std::string() : missing_coarse_file(o.folder, s);
  if (!missing.empty()) {
    // As regrid2x ends for a coarse file it cannot read; nothing is made.
    status = missing_file_status;
    object =
        failure_object(check_schema_version, status, missing + " is missing: the state has no such coarse file") + "\n";
    return;
  }
  // The state's grid, by the grid rule: one of another grid than regrid2x's
  // is refined by regrid2x-refine, and checked on its grid.
  const GridTaken grid = grid_of_state(o.folder + "/" + s.f_name, o.check_only, o.grid);
  const bool own = grid.grid == GridCells::regrid2x_of(o.check_only);
  if (!o.check_only && !own) {
    std::string why = why_not_refined(grid.grid);
    if (!why.empty()) {
      status = top_status;
    } else if (tools.refine.empty()) {
      status = not_found_status;
      why = "regrid2x-refine is not on the PATH, and the state's grid is " + grid.grid.text();
    }
    if (!why.empty()) {
      const std::string diagnostic = std::string(program_name()) + ": " + why;
      Reporter::say(failure(status, why));
      object = failure_object(check_schema_version, status, diagnostic) + "\n";
      return;
    }
  }
  std::optional<PrivateFolder> aside;
  if (!o.check_only) {
    aside.emplace(o.folder, s, o.netcdf);
    if (const Outcome& made = aside->made(); !made.done()) {
      status = answer_status;
      object = failure_object(check_schema_version, status, std::string(program_name()) + ": " + made.reason()) + "\n";
      return;
    }
  }
  const std::string& where = aside ? aside->path() : o.folder;
  const auto as_the_states = [&](const std::string& text) { return aside ? aside->as_the_states(text) : text; };
  // The grid named to each tool where it was given or is not regrid2x's.
  std::vector<std::string> grid_args;
  if (grid.asked || !own) grid_args = {"--grid", grid.grid.text()};
  if (aside) {
    // A failure of regrid2x (or of regrid2x-refine) is its own: its status
    // and line, on the job's standard error as in the answer, and the
    // check is not run (it reads the same coarse files, and would say the
    // same in its own name).
    std::vector<std::string> refine_args = {"regrid2x-refine"};
    refine_args.insert(refine_args.end(), grid_args.begin(), grid_args.end());
    refine_args.insert(refine_args.end(), {digits[0], digits[1], digits[2]});
    const char* const step = own ? "regrid2x" : "regrid2x-refine";
    const Ran regridded = own ? run_in_folder(tools.regrid2x, {"regrid2x"}, where,
                                              digits[0] + "\n" + digits[1] + "\n" + digits[2] + "\n", Kept::Errors)
                              : run_in_folder(tools.refine, refine_args, where, "", Kept::Errors);
    if (regridded.status != 0) {
      status = regridded.status;
      const std::string line = as_the_states(said(regridded.kept));
      const std::string diagnostic = regridded.signal != 0 || line.empty() ? ending(step, regridded) : line;
      (void)write_whole(Reporter::stream(), (diagnostic + "\n").data(), diagnostic.size() + 1);
      object = failure_object(check_schema_version, status, diagnostic) + "\n";
      return;
    }
  }
  std::vector<std::string> args = {"regrid2x-check", "--json"};
  if (o.netcdf) args.insert(args.end(), {"--netcdf", id + ".nc"});
  if (o.check_only && o.grid) {
    args.insert(args.end(), {"--grid", o.grid->text()});
  } else if (!o.check_only) {
    args.insert(args.end(), grid_args.begin(), grid_args.end());
  }
  args.insert(args.end(), {digits[0], digits[1], digits[2]});
  const Ran checked = run_in_folder(tools.check, args, where, "", Kept::Output);
  status = checked.status;
  object = as_the_states(checked.kept);
  // A failure of the check is the check's.  An answer is only ever a whole
  // object.
  if (!whole_answer(checked)) {
    object = failure_object(check_schema_version, status, ending("regrid2x-check", checked)) + "\n";
  }
  if (aside) {
    if (const Outcome placed = aside->put_in_place(); !placed.done()) {
      status = answer_status;
      object = failure_object(check_schema_version, status,
                              std::string(program_name()) + ": cannot put the fine files in place: " +
                                  as_the_states(placed.reason()) + "; the old ones were kept") +
               "\n";
    }
  }
}

}  // namespace

int run_state(const JobOptions& o, const FolderState& s, const Tools& tools) {
  const std::string id = s.id();
  const std::string answer = o.folder + "/" + id + ".check.json";
  const StateLock lock(o.folder + "/" + s.f_name);
  int status = 0;
  std::string object;
  if (const std::string link = linked_name(o, s, answer); !link.empty()) {
    // Not run, and nothing touched: a write there would land wherever the
    // link leads, another state's file perhaps.
    status = not_run_status;
    object = not_run_object(link);
    Reporter::say(failure(not_run_status, "not run: " + link + "; nothing was written"));
  } else {
    // Never an answer, or a copy, of an earlier run.
    (void)::unlink(answer.c_str());
    if (o.netcdf) (void)::unlink((o.folder + "/" + id + ".nc").c_str());
    ran_state(o, s, tools, status, object);
  }
  if (!o.list_id.empty()) object = with_list(object, o.list_id);
  if (status != not_run_status) {
    if (const Outcome written = write_output(answer, object.data(), object.size()); !written.done()) {
      Reporter::say(failure(answer_status, "cannot write " + answer + ": " + written.reason()));
      if (status == 0) status = answer_status;
    }
  }
  if (!o.hand_back.empty()) {
    if (const Outcome written = write_output(o.hand_back, object.data(), object.size()); !written.done()) {
      Reporter::say(failure(answer_status, "cannot write " + o.hand_back + ": " + written.reason()));
      if (status == 0) status = answer_status;
    }
  }
  const std::string verdict = status == 0   ? "identical"
                              : status == 1 ? "different"
                                            : "failed (" + std::to_string(status) + ")";
  print(id + "  " + verdict + "\n");
  return status;
}

}  // namespace regrid2x::job
