#include "report/companion.h"

#include <new>

#include "base/fail.h"
#include "report/readerfault.h"
#include "report/standard.h"

namespace regrid2x {

int run_companion(const char* program, int argc, char** argv, CompanionRun run, FailureObject json_object) {
  set_program_name(program);
  Reporter reporter(nullptr);
  const ReaderFaultsThrown faults;
  try {
    return run(argc, argv, reporter);
  } catch (const Failure& failed) {
    if (failed.json_asked && json_object != nullptr) reporter = Reporter(json_object);
    return reporter.end_with(failed);
  } catch (const std::bad_alloc&) {
    return reporter.end_with(regrid2x_failure(Error::NoMemory));
  }
}

}  // namespace regrid2x
