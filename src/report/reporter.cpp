/*
 * Failures are built as complete lines led by the program's name, so that name must be set before
 * the first one is made.
 */
#include "report/reporter.h"

#include <unistd.h>

#include "base/fail.h"
#include "base/posix.h"
#include "report/readerfault.h"
#include "report/standard.h"

namespace regrid2x {

Failure failure(int status, std::string_view what) {
  std::string line = program_name();
  line += ": ";
  line += what;
  line += '\n';
  return {status, std::move(line), {}};
}

Failure usage_failure(std::string_view what) {
  Failure f = failure(usage_status, what);
  f.hint = std::string("Try '") + program_name() + " --help' for more information.\n";
  return f;
}

int Reporter::stream() { return STDERR_FILENO; }

void Reporter::say(const Failure& f) {
  const std::string lines = f.diagnostic + f.hint;
  (void)write_whole(stream(), lines.data(), lines.size());
}

int Reporter::end_with(const Failure& f) const {
  say(f);
  // Standard output that already failed may hold part of a report, so no object is added after it.
  if (object_ == nullptr || standard_output_failed()) return f.status;
  // The object is tried for every kind of failure; regrid2x_own only decides the status when
  // printing fails. A usage failure (2) then ends with 38.
  if (print_quietly(object_(f.status, f.diagnostic)) || f.regrid2x_own) return f.status;
  // The object is the report: one that cannot be written is that failure.
  const Failure lost = regrid2x_failure(Error::WriteError, stdout_unit, "stdout");
  say(lost);
  return lost.status;
}

}  // namespace regrid2x
