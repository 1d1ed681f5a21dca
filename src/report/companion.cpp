/*
 * Runs a tool's body with its signals set, and turns a thrown Failure or std::bad_alloc into an
 * exit status through one Reporter.
 */
#include "report/companion.h"

#include <csignal>
#include <new>

#include "base/fail.h"
#include "base/fpmode.h"
#include "base/stdstreams.h"
#include "report/readerfault.h"

namespace regrid2x {

int run_framed(const char* program, const Opening& opening, FailureObject json_object,
               const std::function<int(Reporter&)>& body) {
  set_program_name(program);
  std::signal(SIGPIPE, SIG_IGN);
  if (opening.file_size_limit_reported) std::signal(SIGXFSZ, SIG_IGN);
  // Declared outside the try, so a failure object that body gives it is still there for the
  // handlers.
  Reporter reporter(nullptr);
  const ReaderFaultsThrown faults;
  try {
    return body(reporter);
  } catch (const Failure& failed) {
    // A failure thrown before body could switch the reporter carries the request for JSON itself.
    if (failed.json_asked && json_object != nullptr) reporter = Reporter(json_object);
    return reporter.end_with(failed);
  } catch (const std::bad_alloc&) {
    return reporter.end_with(regrid2x_failure(Error::NoMemory));
  }
}

void open_the_run(const Opening& opening) {
  open_closed_standard_descriptors();
  if (opening.flush_to_zero) set_flush_to_zero();
}

}  // namespace regrid2x
