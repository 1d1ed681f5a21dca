#include "job/run.h"

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "base/stdstreams.h"
#include "job/folderstates.h"
#include "job/options.h"
#include "job/process.h"
#include "job/state.h"
#include "job/statuses.h"
#include "report/reporter.h"
#include "report/standard.h"

namespace regrid2x::job {
namespace {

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

// A tool's absolute path, looked up once as a shell would from the folder
// the job was started in.  One that lies in the states' folder is never
// run: the folder is the data's, and a program placed there is not the
// project's.
std::string tool(const char* name, const std::string& folder) {
  std::string path = find_on_path(name);
  if (path.empty()) throw failure(not_found_status, std::string(name) + " is not on the PATH");
  if (lies_in(path, folder)) {
    throw failure(not_found_status, std::string(name) + " found on the PATH lies in the states' folder " + folder +
                                        " (" + path + "), whose programs are not run");
  }
  return path;
}

}  // namespace

int run_job(int argc, char** argv, Reporter& /*reporter*/) {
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
  const std::string regrid2x = o.check_only ? std::string() : tool("regrid2x", o.folder);
  const std::string check = tool("regrid2x-check", o.folder);
  int first = identical_status;
  for (const FolderState& s : states) {
    const int status = run_state(o, s, regrid2x, check);
    if (first == identical_status) first = status;
  }
  return first;
}

}  // namespace regrid2x::job
