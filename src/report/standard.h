// What the companion's programs print on standard output: a report, the
// help or the version, and with --json the one object of every outcome.
#pragma once

#include <string>
#include <string_view>

namespace regrid2x {

// The text on standard output; one that cannot be written ends the program
// with "error during write" (38), and no JSON object follows it.
void print(const std::string& text);

// --json anywhere among the arguments asks for the one JSON object, even of
// a command line that is wrong otherwise.
bool json_asked(int argc, char** argv);

// With --json: a failure of regrid2x's kind (a file that cannot be read)
// that ends the program prints, once its diagnostic is written, the object
// that failure_object makes of its status and diagnostic.
using FailureObject = std::string (*)(int status, std::string_view diagnostic);
void print_json_on_failure(FailureObject failure_object);

}  // namespace regrid2x
