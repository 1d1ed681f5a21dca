#include "driver/askdigit.h"

#include <unistd.h>

#include <cmath>
#include <string>

#include "base/fail.h"
#include "base/posix.h"

namespace regrid2x {
namespace {

// The prompt goes out before the read waits.  Nobody may be listening (a
// closed standard output in a batch job): the prompt then goes nowhere and
// the run goes on.
void prompt(int which) {
  const std::string line = " Enter integer " + std::to_string(which) + "\n";
  (void)write_whole(STDOUT_FILENO, line.data(), line.size());
}

}  // namespace

std::int32_t askdigit(FreeFormReader& terminal, int which) {
  prompt(which);
  double entry[1] = {0.0};
  terminal.readrecord(entry);
  // Whole numbers up to 2^53 are exact as doubles, so truncating the double
  // gives every representable integer entry as written.
  const double whole = std::trunc(entry[0]);
  if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) {
    fail(Error::InputConversion, stdin_unit, "stdin");
  }
  return static_cast<std::int32_t>(whole);
}

}  // namespace regrid2x
