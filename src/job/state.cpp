#include "job/state.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/posix.h"
#include "command/process.h"
#include "driver/steps.h"
#include "job/statuses.h"
#include "output/outputfile.h"
#include "report/jsonobject.h"
#include "report/reporter.h"
#include "report/standard.h"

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
  const StateNames names = name_state(s.digits[0], s.digits[1], s.digits[2], "");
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

}  // namespace

int run_state(const JobOptions& o, const FolderState& s, const std::string& regrid2x, const std::string& check) {
  const std::string id = s.id();
  const std::string answer = o.folder + "/" + id + ".check.json";
  const StateLock lock(o.folder + "/" + s.f_name);
  // Never an answer, or a copy, of an earlier run.
  (void)::unlink(answer.c_str());
  if (o.netcdf) (void)::unlink((o.folder + "/" + id + ".nc").c_str());
  const std::string digits[3] = {id.substr(0, 1), id.substr(1, 1), id.substr(2, 1)};
  int status = 0;
  std::string object;
  const std::string missing = o.check_only ? std::string() : missing_coarse_file(o.folder, s);
  if (!missing.empty()) {
    // As regrid2x ends for a coarse file it cannot read; nothing is made.
    status = missing_file_status;
    object =
        failure_object(check_schema_version, status, missing + " is missing: the state has no such coarse file") + "\n";
  } else {
    Ran regridded;
    if (!o.check_only) {
      regridded = run_in_folder(regrid2x, {"regrid2x"}, o.folder,
                                digits[0] + "\n" + digits[1] + "\n" + digits[2] + "\n", Kept::Errors);
    }
    std::vector<std::string> args = {"regrid2x-check", "--json"};
    if (o.netcdf) args.insert(args.end(), {"--netcdf", id + ".nc"});
    args.insert(args.end(), {digits[0], digits[1], digits[2]});
    const Ran checked = run_in_folder(check, args, o.folder, "", Kept::Output);
    status = checked.status;
    object = checked.kept;
    // A failure of regrid2x is its own: its status and line, whatever the
    // check then said (it reads the same coarse files).  Otherwise a
    // failure of the check is the check's.  An answer is only ever a whole
    // object.
    if (regridded.status != 0) {
      status = regridded.status;
      const std::string line = said(regridded.kept);
      object = failure_object(check_schema_version, status,
                              regridded.signal != 0 || line.empty() ? ending("regrid2x", regridded) : line) +
               "\n";
    } else if (!whole_answer(checked)) {
      object = failure_object(check_schema_version, status, ending("regrid2x-check", checked)) + "\n";
    }
  }
  if (const Outcome written = write_output(answer, object.data(), object.size()); !written.done()) {
    Reporter::say(failure(answer_status, "cannot write " + answer + ": " + written.reason()));
    if (status == 0) status = answer_status;
  }
  const std::string verdict = status == 0   ? "identical"
                              : status == 1 ? "different"
                                            : "failed (" + std::to_string(status) + ")";
  print(id + "  " + verdict + "\n");
  return status;
}

}  // namespace regrid2x::job
