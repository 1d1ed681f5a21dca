// regrid2x-job: every state of a folder regridded and checked, in name
// order, each state's answer written whole beside it as NNN.check.json, so
// that a campaign runs one job a folder and counts the answers.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/fail.h"
#include "base/stdstreams.h"
#include "job/folderstates.h"
#include "job/options.h"
#include "job/process.h"
#include "job/statuses.h"
#include "output/outputfile.h"
#include "report/jsonobject.h"
#include "report/reporter.h"
#include "report/standard.h"

namespace {

using namespace regrid2x;
using namespace regrid2x::job;

constexpr const char* program = "regrid2x-job";

// The states to run, and the tools on the PATH, before anything is
// written: a folder that cannot be used or holds no state, and a tool that
// is not there, end the job here.
std::vector<FolderState> states_to_run(const JobOptions& o) {
  struct stat st;
  if (::stat(o.folder.c_str(), &st) != 0) {
    throw failure(folder_status, "cannot use the folder " + o.folder + ": " + std::strerror(errno));
  }
  if (!S_ISDIR(st.st_mode)) throw failure(folder_status, "cannot use the folder " + o.folder + ": it is no folder");
  FolderListing listing;
  if (!list_folder(o.folder, listing)) {
    throw failure(folder_status, "cannot read the folder " + o.folder + ": " + std::strerror(errno));
  }
  for (const std::string& name : listing.outside) {
    Reporter::say(failure(0, o.folder + "/" + name +
                                 ": a * stands for a digit outside 0..9, which names no state; "
                                 "it is left alone"));
  }
  std::vector<FolderState> states = o.states.empty() ? listing.states : states_of(o.states);
  if (states.empty()) {
    throw failure(no_state_status,
                  o.folder + " holds no state: no coarse files f, u and w of one name (f123 u123 w123)");
  }
  return states;
}

std::string tool(const char* name) {
  std::string path = find_on_path(name);
  if (path.empty()) throw failure(not_found_status, std::string(name) + " is not on the PATH");
  return path;
}

// What regrid2x said on standard error, without its last line feed.
std::string said(const std::string& errors) {
  return errors.empty() || errors.back() != '\n' ? errors : errors.substr(0, errors.size() - 1);
}

// One state: regridded (unless only checked), checked, its answer written
// whole; its status.
int run_state(const JobOptions& o, const FolderState& s, const std::string& regrid2x, const std::string& check) {
  const std::string id = s.id();
  const std::string answer = o.folder + "/" + id + ".check.json";
  // Never an answer, or a copy, of an earlier run.
  (void)::unlink(answer.c_str());
  if (o.netcdf) (void)::unlink((o.folder + "/" + id + ".nc").c_str());
  const std::string digits[3] = {id.substr(0, 1), id.substr(1, 1), id.substr(2, 1)};
  Ran regridded;
  if (!o.check_only) {
    regridded = run_in_folder(regrid2x, {"regrid2x"}, o.folder, digits[0] + "\n" + digits[1] + "\n" + digits[2] + "\n",
                              Kept::Errors);
  }
  std::vector<std::string> args = {"regrid2x-check", "--json"};
  if (o.netcdf) args.insert(args.end(), {"--netcdf", id + ".nc"});
  args.insert(args.end(), {digits[0], digits[1], digits[2]});
  const Ran checked = run_in_folder(check, args, o.folder, "", Kept::Output);
  int status = checked.status;
  std::string object = checked.kept;
  // The check reads the same coarse files: a coarse fault gets regrid2x's
  // own status and line.  Any other failure of regrid2x is said as the
  // check says one.
  if (regridded.status != 0 && checked.status != regridded.status) {
    status = regridded.status;
    object = failure_object(1, status, said(regridded.kept)) + "\n";
  } else if (object.empty()) {
    object =
        failure_object(1, status, "regrid2x-check ended without an answer, status " + std::to_string(status)) + "\n";
  }
  if (const Outcome written = write_output(answer, object.data(), object.size()); !written.done()) {
    Reporter::say(failure(written_status, "cannot write " + answer + ": " + written.reason()));
    if (status == 0) status = written_status;
  }
  const std::string verdict = status == 0   ? "identical"
                              : status == 1 ? "different"
                                            : "failed (" + std::to_string(status) + ")";
  print(id + "  " + verdict + "\n");
  return status;
}

int run_job(int argc, char** argv) {
  // A state whose tool ends before reading its digits is no end of the job.
  std::signal(SIGPIPE, SIG_IGN);
  const JobCommand command = parse_job_command(argc, argv);
  if (command.text) {
    print(*command.text);
    return 0;
  }
  const JobOptions& o = command.options;
  open_closed_standard_descriptors();
  const std::vector<FolderState> states = states_to_run(o);
  const std::string regrid2x = o.check_only ? std::string() : tool("regrid2x");
  const std::string check = tool("regrid2x-check");
  int first = identical_status;
  for (const FolderState& s : states) {
    const int status = run_state(o, s, regrid2x, check);
    if (first == identical_status) first = status;
  }
  return first;
}

}  // namespace

int main(int argc, char** argv) {
  set_program_name(program);
  const Reporter reporter;
  try {
    return run_job(argc, argv);
  } catch (const Failure& failed) {
    return reporter.end_with(failed);
  } catch (const std::bad_alloc&) {
    return reporter.end_with(failure(41, std::string("cannot have the memory: ") + std::strerror(ENOMEM)));
  }
}
