#include "report/standard.h"

#include <unistd.h>

#include <cstdio>

#include "base/fail.h"
#include "base/posix.h"

namespace regrid2x {
namespace {

FailureObject failure_object = nullptr;

void print_failure_object(Error e, std::string_view diagnostic) {
  const std::string object = failure_object(static_cast<int>(e), diagnostic);
  (void)write_whole(STDOUT_FILENO, object.data(), object.size());
}

}  // namespace

void print(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    set_diagnostic_hook(nullptr);
    fail(Error::WriteError, stdout_unit, "stdout");
  }
}

bool json_asked(int argc, char** argv) {
  for (int n = 1; n < argc; ++n) {
    if (std::string_view(argv[n]) == "--json") return true;
  }
  return false;
}

void print_json_on_failure(FailureObject make) {
  failure_object = make;
  set_diagnostic_hook(print_failure_object);
}

}  // namespace regrid2x
