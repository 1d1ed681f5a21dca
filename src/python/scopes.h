// What the package's calls set for the thread that runs them, and put back
// when they return: the floating-point mode of regrid2x's arithmetic, and
// the program name of diagnostics.
#pragma once

#include "base/fail.h"
#include "base/fpmode.h"

namespace regrid2x::python {

// Results below the normal range flushed to zero, as regrid2x runs.
class FlushToZero {
 public:
  FlushToZero() : before_(set_flush_to_zero()) {}
  ~FlushToZero() { restore_fp_mode(before_); }
  FlushToZero(const FlushToZero&) = delete;
  FlushToZero& operator=(const FlushToZero&) = delete;

 private:
  unsigned before_;
};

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
