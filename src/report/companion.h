// A companion's run, from its main: what every tool's main did alike.
#pragma once

#include "report/reporter.h"

namespace regrid2x {

// A tool's run: its status.  It may give the reporter the failure object
// of its JSON once its options are read.
using CompanionRun = int (*)(int argc, char** argv, Reporter& reporter);

// Runs a companion: the program's name for every line, the reporter (with
// the failure object when --json stands anywhere on the command line),
// regrid2x's readers' faults thrown as Failures, and every end through the
// reporter: a Failure thrown, or memory that cannot be had, which ends every
// companion as it ends regrid2x (41, "PROGRAM: severe (41): insufficient
// virtual memory", and with --json its object), once what was held has been
// let go.  Returns the exit status.
int run_companion(const char* program, int argc, char** argv, CompanionRun run, FailureObject json_object = nullptr);

}  // namespace regrid2x
