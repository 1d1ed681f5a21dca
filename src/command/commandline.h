// Layer command: the companions' one command-line parser; uses base, io
// (a number by the free-form rules) and report.
//
// The companions' command lines: one parser, driven by each tool's table of
// its options, that answers --help and --version, counts the operands and
// throws a usage error as a Failure (status 2).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/stateid.h"
#include "report/failure.h"

namespace regrid2x {

// An option, given as --name.  Its take sees its value (none for an option
// without one) and says what is wrong with it, or nothing when it is taken.
struct OptionRule {
  const char* name;
  bool takes_value;
  std::function<std::string(const char* value)> take;
};

// A tool's command line: its help (the usage and options, to which the
// paragraph of its exit statuses is added from its table, then what
// follows the table), its options besides --help and --version, and how
// many operands follow them, with the usage errors of too few and of too
// many; with repeated, any number of further groups of that many operands
// may follow (an incomplete group is too few).
struct CommandRules {
  const char* help;
  std::span<const ExitStatus> statuses;
  const char* statuses_after;
  std::vector<OptionRule> options;
  int operands;
  const char* too_few;
  const char* too_many;
  int repeated = 0;
};

// The operands of a run, or the text that --help or --version asks for.
struct Asked {
  std::optional<std::string> text;
  std::vector<std::string> operands;
};

// Throws the usage error's Failure, which says whether --json stood among
// the options (json_asked).  Prints nothing.
Asked parse_command(const CommandRules& rules, int argc, char** argv);

// Whether the option called name stands among the options of the command
// line, as getopt_long reads them: not as the value of an option that
// takes one (--png --json names a picture --json), not after "--", in any
// abbreviation it takes.  Options it does not know are passed over.
bool option_among(const CommandRules& rules, int argc, char** argv, std::string_view name);

// The help's paragraph of a tool's exit statuses, from its table, lines of
// at most 79 columns: "Exit status: 0 MEANING; 2 MEANING; ...", then after
// (none: a full stop).
std::string exit_status_text(std::span<const ExitStatus> statuses, std::string_view after);

// What a tool makes of its command line: the options of a run, or a text
// to print instead.
template <class Options>
struct Command {
  Options options;
  std::optional<std::string> text;
};

// An option without a value, which turns on.
OptionRule switch_option(const char* name, bool& on);

// An option whose value is a file name, which may not be empty.
OptionRule file_option(const char* name, std::string& path);

// An option whose value is a number, read as take_number reads it.
OptionRule number_option(const char* name, std::optional<double>& value);

// --grid NXxNZ: a grid of the family, as read_grid_text reads it.
OptionRule grid_option(std::optional<GridCells>& grid);

// The digits N1 N2 N3 from three operands; throws a usage error when one is
// not a single digit 0..9.
std::array<std::int32_t, 3> take_digits(const std::string* operands);

// A number given on the command line, read by the rules of the coarse
// files' free-form reader (+1, .5, 1.0d-3, -Inf, NaN): one entry, no
// repeat, nothing around it; false when text is none.
bool take_number(std::string_view text, double& value);

}  // namespace regrid2x
