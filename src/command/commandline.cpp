/*
 * Reads command lines from a table of rules: getopt_long finds the options, each rule's function
 * checks and stores its value, and the operands are counted last. Wrong input is thrown as a usage
 * failure. Because getopt_long keeps its place in globals, each scan starts by resetting them,
 * which lets a refused line be scanned a second time for --json. The functions at the end build
 * common rules and read digits and numbers.
 */
#include "command/commandline.h"

#include <getopt.h>

#include "base/fail.h"
#include "io/reader/entrybuilder.h"
#include "report/failure.h"

namespace regrid2x {
namespace {

// getopt_long's refusal of the option it has just passed over, in words: c
// is ':' for an option without its value, anything else for one it does
// not know.
std::string option_refused(int c, char** argv) {
  // getopt_long has already moved optind on: for a lone --grid it is 2, and argv[1] is the option
  // to name.
  if (c == ':') return std::string("option '") + argv[optind - 1] + "' requires an argument";
  return std::string("unrecognized option '") + (optind > 0 ? argv[optind - 1] : "") + "'";
}

// Text filled into lines of at most 79 columns, broken at blanks.
std::string filled(const std::string& text) {
  constexpr std::size_t columns = 79;
  std::string out, line;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t to = text.find(' ', from);
    if (to == std::string::npos) to = text.size();
    const std::string word = text.substr(from, to - from);
    // The 1 is the blank between: after 70 columns a word of 8 still fits (79), one of 9 starts a
    // new line. A word longer than a line is left whole on its own.
    if (!line.empty() && line.size() + 1 + word.size() > columns) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    from = to + 1;
  }
  return out + line + "\n";
}

}  // namespace

std::string exit_status_text(std::span<const ExitStatus> statuses, std::string_view after) {
  std::string text = "Exit status:";
  for (std::size_t n = 0; n < statuses.size(); ++n) {
    text += (n > 0 ? "; " : " ") + std::to_string(statuses[n].status) + " " + statuses[n].meaning;
  }
  // No full stop is added to the closing text, which has to bring its own.
  text += after.empty() ? "." : "; " + std::string(after);
  return filled(text);
}

namespace {

// The table's options as getopt_long knows them, each returning its index
// from 1; --help and --version after them.
struct Table {
  std::vector<option> options;
  int help = 0, version = 0;
};
Table table_of(const CommandRules& rules) {
  Table t;
  for (const OptionRule& rule : rules.options) {
    // The index is taken before the push, so the first rule gets 1. Four rules give 1 to 4, then
    // help 5 and version 6.
    t.options.push_back({rule.name, rule.takes_value ? required_argument : no_argument, nullptr,
                         static_cast<int>(t.options.size()) + 1});
  }
  t.help = static_cast<int>(t.options.size()) + 1;
  t.version = t.help + 1;
  t.options.push_back({"help", no_argument, nullptr, t.help});
  t.options.push_back({"version", no_argument, nullptr, t.version});
  // getopt_long knows the table's end by this entry of zeros.
  t.options.push_back({nullptr, 0, nullptr, 0});
  return t;
}

Asked parsed(const CommandRules& rules, int argc, char** argv) {
  const Table table = table_of(rules);
  opterr = 0;  // the messages below name the program as it is, not as it was started
  optind = 0;  // a fresh scan
  for (;;) {
    // The leading colon makes a missing value come back as ':' instead of '?'. Both codes (58 and
    // 63) lie above the indexes of a short table, so the range test below catches them.
    const int c = ::getopt_long(argc, argv, ":", table.options.data(), nullptr);
    if (c == -1) break;
    if (c == table.help) {
      return {std::string(rules.help) + "\n" + exit_status_text(rules.statuses, rules.statuses_after), {}};
    }
    if (c == table.version) return {std::string(program_name()) + " (regrid2x) " REGRID2X_VERSION "\n", {}};
    if (c < 1 || c > static_cast<int>(rules.options.size())) throw usage_failure(option_refused(c, argv));
    // optarg is null for an option without a value; switch_option's function ignores it.
    const std::string wrong = rules.options[static_cast<std::size_t>(c - 1)].take(optarg);
    if (!wrong.empty()) throw usage_failure(wrong);
  }
  // getopt_long has moved the operands behind the options, so they lie together from optind on,
  // wherever they were typed.
  const int operands = argc - optind;
  if (operands < rules.operands) throw usage_failure(rules.too_few);
  if (rules.repeated == 0 && operands > rules.operands) throw usage_failure(rules.too_many);
  // With 3 operands and 2 repeated, 3, 5 or 7 pass and 4 does not. The test for too few comes
  // first, so the difference is not negative.
  if (rules.repeated > 0 && (operands - rules.operands) % rules.repeated != 0) throw usage_failure(rules.too_few);
  return {std::nullopt, std::vector<std::string>(argv + optind, argv + argc)};
}

}  // namespace

bool option_among(const CommandRules& rules, int argc, char** argv, std::string_view name) {
  const Table table = table_of(rules);
  opterr = 0;
  optind = 0;
  bool found = false;
  for (int c; (c = ::getopt_long(argc, argv, ":", table.options.data(), nullptr)) != -1;) {
    // Refused options are passed over and no value is stored, so the name is found even behind the
    // mistake that stopped the first scan.
    found = found || (c >= 1 && c <= static_cast<int>(rules.options.size()) &&
                      name == rules.options[static_cast<std::size_t>(c - 1)].name);
  }
  return found;
}

Asked parse_command(const CommandRules& rules, int argc, char** argv) {
  try {
    return parsed(rules, argc, argv);
  } catch (Failure& failed) {
    // The first scan may have stopped before reaching --json, hence a scan of the whole line; the
    // same failure then goes on with the answer.
    failed.json_asked = option_among(rules, argc, argv, "json");
    throw;
  }
}

OptionRule number_option(const char* name, std::optional<double>& value) {
  // The function keeps a reference to value, which must outlive the rule. A refused text leaves
  // value as it was.
  return {name, true, [name, &value](const char* text) {
            double v = 0;
            if (!take_number(text, v)) {
              return "invalid value '" + std::string(text) + "' for '--" + name + "': not a number";
            }
            value = v;
            return std::string();
          }};
}

OptionRule grid_option(std::optional<GridCells>& grid) {
  return {"grid", true, [&grid](const char* text) {
            grid = read_grid_text(text);
            if (grid) return std::string();
            return "invalid grid '" + std::string(text) +
                   "' for '--grid': NXxNZ with NX = 4 NZ and NZ a power of two from 4 to 2048 (512x128)";
          }};
}

OptionRule switch_option(const char* name, bool& on) {
  return {name, false, [&on](const char*) {
            on = true;
            return std::string();
          }};
}

OptionRule file_option(const char* name, std::string& path) {
  return {name, true, [name, &path](const char* value) {
            path = value;
            return path.empty() ? "option '--" + std::string(name) + "' needs a file name" : std::string();
          }};
}

std::array<std::int32_t, 3> take_digits(const std::string* operands) {
  std::array<std::int32_t, 3> digits{};
  for (std::size_t d = 0; d < digits.size(); ++d) {
    const std::string& arg = operands[d];
    // The length is tested first, so "" is refused before its first character is looked at, and
    // "10" is no digit.
    if (arg.size() != 1 || arg[0] < '0' || arg[0] > '9') {
      throw usage_failure("invalid digit '" + arg + "': each of N1 N2 N3 is one of 0..9");
    }
    digits[d] = arg[0] - '0';
  }
  return digits;
}

// Reads with the entry builder of the input files, so an option's number follows their rules. v
// changes only on success.
bool take_number(std::string_view text, double& v) {
  EntryBuilder entry;
  for (const char c : text) {
    if (ends_entry(c) || !entry.take(c)) return false;
  }
  Entry e;
  // The text must be one entry with a value: a repeat such as 2*1.5 is refused, as is an empty
  // text.
  if (text.empty() || entry.finish(e) != EntryStatus::Ok || e.repeat != 1 || !e.has_value) return false;
  v = e.value;
  return true;
}

}  // namespace regrid2x
