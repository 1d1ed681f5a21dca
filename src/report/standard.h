// What the companions print on standard output: a report, the
// help or the version, and with --json the one object of every outcome.
#pragma once

#include <string>

namespace regrid2x {

// The text on standard output; one that cannot be written throws regrid2x's
// Failure "error during write" (38), after which no JSON object follows.
void print(const std::string& text);

// The same, for the object of a failure: false when it cannot be written.
bool print_quietly(const std::string& text);

// Whether a print has failed.
bool standard_output_failed();

}  // namespace regrid2x
