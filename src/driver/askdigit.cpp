#include "driver/askdigit.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <string>

#include "base/fail.h"

namespace regrid2x {
namespace {

// The prompt goes out before the read waits.  Nobody may be listening (a
// closed standard output in a batch job): the prompt then goes nowhere and
// the run goes on.
void prompt(int which) {
  const std::string line = " Enter integer " + std::to_string(which) + "\n";
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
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
