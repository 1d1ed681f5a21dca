/*
 * Writes text through stdio and remembers for the rest of the process whether a write failed.
 */
#include "report/standard.h"

#include <cstdio>
#include <string_view>

#include "base/fail.h"
#include "report/readerfault.h"

namespace regrid2x {
namespace {

bool output_failed = false;

}  // namespace

bool print_quietly(const std::string& text) {
  // Without the flush, a full disk could go unnoticed while the text sits in the buffer.
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return true;
  output_failed = true;
  return false;
}

void print(const std::string& text) {
  if (!print_quietly(text)) throw regrid2x_failure(Error::WriteError, stdout_unit, "stdout");
}

bool standard_output_failed() { return output_failed; }

}  // namespace regrid2x
