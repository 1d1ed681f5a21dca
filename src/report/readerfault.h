// The adapter between regrid2x's own failures (a reader's diagnostic, an
// allocation that fails) and a companion's: while a ReaderFaultsThrown
// lives, a failure that would end the process is thrown as a ReaderFault,
// its diagnostic and status regrid2x's own, unchanged.
#pragma once

#include <string_view>

#include "base/fail.h"
#include "report/failure.h"

namespace regrid2x {

struct ReaderFault : Failure {
  Error error = Error::ReadError;
  int system_error = 0;  // errno when it failed: the reason of a refused read
};

class ReaderFaultsThrown {
 public:
  ReaderFaultsThrown();
  ~ReaderFaultsThrown();
  ReaderFaultsThrown(const ReaderFaultsThrown&) = delete;
  ReaderFaultsThrown& operator=(const ReaderFaultsThrown&) = delete;

 private:
  DiagnosticHook before_;
};

// A failure of regrid2x's kind that a companion meets itself, with
// regrid2x's diagnostic: memory ("severe (41): insufficient virtual
// memory"), standard output ("severe (38): error during write, unit 6, file
// stdout").
Failure regrid2x_failure(Error error);
Failure regrid2x_failure(Error error, int unit, std::string_view file);

}  // namespace regrid2x
