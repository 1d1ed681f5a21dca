// The one report of a companion's failure: its lines on standard error and,
// with --json, the one JSON object on standard output.  Only each tool's
// main calls it.
#pragma once

#include <string>
#include <string_view>

#include "report/failure.h"

namespace regrid2x {

// The JSON object of a run that ended with a failure, from its status and
// its diagnostic.
using FailureObject = std::string (*)(int status, std::string_view diagnostic);

class Reporter {
 public:
  // With an object, a failure that ends the run prints it too.
  explicit Reporter(FailureObject object = nullptr) : object_(object) {}

  // The failure's lines on standard error: a failure the run goes on from
  // (an output that could not be made, whose lines the report then holds).
  static void say(const Failure& failed);

  // The descriptor the lines go to, standard error, for a tool that hands
  // it on to the programs it runs.
  static int stream();

  // The failure that ends the run: said, then its JSON object, unless
  // standard output itself failed.  Returns its status, or that of an
  // object that cannot be written (38), which regrid2x's own failures
  // never take.
  int end_with(const Failure& failed) const;

 private:
  FailureObject object_;
};

}  // namespace regrid2x
