/*
 * Tries one output per call and folds a failure into the kept lines and status, so a failed output
 * does not stop later ones.
 */
#include "output/afterreport.h"

#include <algorithm>

#include "report/failure.h"
#include "report/reporter.h"

namespace regrid2x {

void OutputsAfterReport::write(const char* what, const std::string& path,
                               const std::function<Outcome(const std::string&)>& make) {
  if (path.empty()) return;
  const Outcome outcome = make(path);
  if (outcome.done()) return;
  const Failure failed = failure_of(outcome, std::string("cannot write the ") + what + " " + path);
  Reporter::say(failed);
  diagnostic_ += failed.diagnostic;
  // From status 0, a failure of 41 followed by one of 3 leaves 41.
  status_ = std::max(status_, failed.status);
}

std::string OutputsAfterReport::diagnostic() const {
  if (diagnostic_.empty()) return {};
  return diagnostic_.substr(0, diagnostic_.size() - 1);  // the last line feed
}

}  // namespace regrid2x
