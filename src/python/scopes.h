// What the package's calls set for the thread that runs them, and put back
// when they return: the program name of diagnostics (and, from base, the
// floating-point mode of regrid2x's arithmetic, FlushToZero).
#pragma once

#include "base/fail.h"
#include "base/fpmode.h"

namespace regrid2x::python {

// The tool whose code runs names the diagnostics ("regrid2x-restart").
class ProgramNamed {
 public:
  explicit ProgramNamed(const char* name) : before_(program_name()) { set_program_name(name); }
  ~ProgramNamed() { set_program_name(before_); }
  ProgramNamed(const ProgramNamed&) = delete;
  ProgramNamed& operator=(const ProgramNamed&) = delete;

 private:
  const char* before_;
};

}  // namespace regrid2x::python
