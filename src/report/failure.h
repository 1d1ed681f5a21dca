// Layer report: a companion's failures and their one report, the standard
// output, the JSON object's common keys; uses base.
//
// How a companion's run fails: one type for every failure that it reports,
// a usage error, an input that cannot be read, an output that cannot be
// written, SHA-256 missing or failing, memory.  It travels up to main, which
// hands it to the reporter.
#pragma once

#include <string>
#include <string_view>

#include "base/fail.h"

namespace regrid2x {

// The statuses every companion shares, declared here alone; each tool's
// table adds its own.
inline constexpr int usage_status = 2;
inline constexpr int output_status = 3;  // an output that cannot be written (a picture, a NetCDF file, a state's)
// regrid2x's "error during write" of standard output (38).
inline constexpr int report_status = static_cast<int>(Error::WriteError);
// regrid2x's "insufficient virtual memory" (41), or a library not had.
inline constexpr int resources_status = static_cast<int>(Error::NoMemory);

struct Failure {
  int status = 0;
  // Its lines as standard error and the JSON object hold them, each led by
  // the program's name and ended by a line feed.
  std::string diagnostic;
  // Lines for standard error alone, after the diagnostic ("Try ... --help"),
  // or none.
  std::string hint;
  // regrid2x's own failure (a reader's, memory): its status stands, as in
  // regrid2x, even when its JSON object cannot be written.
  bool regrid2x_own = false;
  // A usage error of a command line that asked for JSON (--json among its
  // options): reported as the tool's failure object, as a script expects.
  bool json_asked = false;
  // The system's refusal to open a file or folder that the run reads
  // (ENOENT: it is not there), for a caller that raises the system's own
  // error (Python's FileNotFoundError): its error number and the path; 0
  // for any other failure.
  int os_error = 0;
  std::string os_error_path{};
};

// One line of a tool's table of exit statuses, as its man page lists them.
struct ExitStatus {
  int status;
  const char* meaning;
};

// "PROGRAM: WHAT", with its status.
Failure failure(int status, std::string_view what);

// "PROGRAM: WHAT", then where to find help; status 2.
Failure usage_failure(std::string_view what);

}  // namespace regrid2x
