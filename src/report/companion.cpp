#include "report/companion.h"

#include <new>

#include "base/fail.h"
#include "report/readerfault.h"
#include "report/standard.h"

namespace regrid2x {

int run_companion(const char* program, int argc, char** argv, CompanionRun run, FailureObject json_object) {
  set_program_name(program);
  Reporter reporter(json_object != nullptr && json_asked(argc, argv) ? json_object : nullptr);
  const ReaderFaultsThrown faults;
  try {
    return run(argc, argv, reporter);
  } catch (const Failure& failed) {
    return reporter.end_with(failed);
  } catch (const std::bad_alloc&) {
    return reporter.end_with(regrid2x_failure(Error::NoMemory));
  }
}

}  // namespace regrid2x
