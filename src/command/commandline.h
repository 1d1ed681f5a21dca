// What the companion's command lines ask for, and the parts of their
// parsing and answering that regrid2x-check, -restart and -diff share.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "report/standard.h"

namespace regrid2x {

// A run with its options, a text to print (the help, the version), or
// nothing, for a usage error.
enum class Ask { Run, Print, UsageError };

template <class Options>
struct Command {
  Ask ask = Ask::Run;
  Options options;
  std::string text;  // to print, or what is wrong with the command line

  static Command run(Options o) { return {Ask::Run, std::move(o), {}}; }
  static Command print(std::string text) { return {Ask::Print, {}, std::move(text)}; }
  static Command usage_error(std::string what) { return {Ask::UsageError, {}, std::move(what)}; }
};

// getopt_long's refusal of the option it has just passed over, in words: c
// is ':' for an option without its argument, anything else for one it does
// not know.
std::string option_refused(int c, char** argv);

// The digits N1 N2 N3 from the three arguments at args; false, with why,
// when one is not a single digit 0..9.
bool take_digits(char* const* args, std::array<std::int32_t, 3>& digits, std::string& why);

// A number given on the command line, read by the rules of the coarse
// files' free-form reader (+1, .5, 1.0d-3, -Inf, NaN): one entry, no
// repeat, nothing around it; false when text is none.
bool take_number(std::string_view text, double& v);

// A usage error said on standard error ("PROGRAM: WHAT" and where to find
// help) and, with json_failure, as the one JSON object on standard output.
// Returns the status of a usage error, 2.
int report_usage_error(const char* program, const std::string& what, FailureObject json_failure = nullptr);

// The answer to a command line that asks for no run: the help or the
// version printed (status 0), or the usage error reported, with its JSON
// object when --json is among the arguments and json_failure is given.
// None for a run.
template <class Options>
std::optional<int> answered(const Command<Options>& c, const char* program, int argc, char** argv,
                            FailureObject json_failure = nullptr) {
  if (c.ask == Ask::Print) {
    print(c.text);
    return 0;
  }
  if (c.ask == Ask::UsageError) {
    return report_usage_error(program, c.text,
                              json_failure != nullptr && json_asked(argc, argv) ? json_failure : nullptr);
  }
  return std::nullopt;
}

}  // namespace regrid2x
