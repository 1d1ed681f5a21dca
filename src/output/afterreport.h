// The outputs that a companion writes after its report (a picture, a
// NetCDF file), each under one rule.
#pragma once

#include <functional>
#include <string>

#include "output/outcome.h"

namespace regrid2x {

class OutputsAfterReport {
 public:
  // The run's status so far.
  explicit OutputsAfterReport(int status) : status_(status) {}

  // The output at path (none when path is empty), made by make(path): when it
  // cannot be, its failure is said on one line ("cannot write the WHAT
  // PATH: REASON") and kept, and the run's status becomes the larger of
  // its own and the failure's.
  void write(const char* what, const std::string& path, const std::function<Outcome(const std::string&)>& make);

  int status() const { return status_; }
  // The failures' lines, without the last line feed, for the JSON object.
  std::string diagnostic() const;

 private:
  int status_;
  std::string diagnostic_;
};

}  // namespace regrid2x
