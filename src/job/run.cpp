#include "job/run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/stdstreams.h"
#include "command/process.h"
#include "job/folderstates.h"
#include "job/options.h"
#include "job/state.h"
#include "job/statuses.h"
#include "report/reporter.h"
#include "report/standard.h"

namespace regrid2x::job {
namespace {

// What a folder holds, its names with a * said on a line each: a folder
// that cannot be used ends the job here.
FolderListing listed(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) {
    throw failure(folder_status, "cannot use the folder " + folder + ": " + std::strerror(errno));
  }
  if (!S_ISDIR(st.st_mode)) throw failure(folder_status, "cannot use the folder " + folder + ": it is no folder");
  FolderListing listing;
  if (!list_folder(folder, listing)) {
    throw failure(folder_status, "cannot read the folder " + folder + ": " + std::strerror(errno));
  }
  for (const std::string& name : listing.outside) {
    std::string line = folder;
    line.append("/").append(name).append(
        ": a * stands for a digit outside 0..9, which names no state; it is left alone");
    Reporter::say(failure(0, line));
  }
  return listing;
}

// The states to run, and the tools on the PATH, before anything is
// written: a folder that cannot be used or holds no state, and a tool that
// is not there, end the job here.
std::vector<FolderState> states_to_run(const JobOptions& o) {
  const FolderListing listing = listed(o.folder);
  std::vector<FolderState> states = o.states.empty() ? listing.states : states_of(o.states);
  if (states.empty()) {
    throw failure(no_state_status,
                  o.folder + " holds no state: no coarse files f, u and w of one name (f123 u123 w123)");
  }
  return states;
}

// --list: the states that a job would take in each folder, each as four
// fields ended by a NUL (the folder as given, then its digits), so that a
// campaign takes any folder's name whole.  Every folder is listed before
// anything is printed; one that holds no state adds nothing.
std::string list_of(const std::vector<std::string>& folders) {
  std::string list;
  for (const std::string& folder : folders) {
    for (const FolderState& s : listed(folder).states) {
      list.append(folder).push_back('\0');
      for (const std::int32_t d : s.digits) {
        list.push_back(static_cast<char>('0' + d));
        list.push_back('\0');
      }
    }
  }
  return list;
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

int run_job(const JobOptions& o) {
  if (o.list) {
    print(list_of(o.folders));
    return identical_status;
  }
  const std::vector<FolderState> states = states_to_run(o);
  Tools tools;
  tools.regrid2x = o.check_only ? std::string() : tool("regrid2x", o.folder);
  tools.check = tool("regrid2x-check", o.folder);
  if (!o.check_only) {
    // Looked up alike, but needed only for a state of another grid.
    const std::string refine = find_on_path("regrid2x-refine");
    if (!refine.empty()) tools.refine = tool("regrid2x-refine", o.folder);
  }
  int first = identical_status;
  for (const FolderState& s : states) {
    const int status = run_state(o, s, tools);
    if (first == identical_status) first = status;
  }
  return first;
}

}  // namespace regrid2x::job
