/*
 * Turns the command line into a RestartOptions, or into a text to print instead of a run. A table
 * of rules ties the options to fields of one local object; the shared parser fills them and hands
 * back the operands, and the checks that span options or need operands follow. Both spellings of a
 * state end up as one number, with the older reading kept beside it where the two differ.
 */
#include "restart/options.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "restart/statuses.h"

namespace regrid2x::restart {
namespace {

constexpr const char* help_text =
    "Usage: regrid2x-restart [--fine] [--force] [--w-extra VALUE] [--state STATE]\n"
    "                        FILE N1 N2 N3\n"
    "Write the files of a state, in the current folder, from a NetCDF file.\n"
    "\n"
    "Reads the state that FILE holds (a copy made by regrid2x-check --netcdf, or\n"
    "one edited and written back by xarray: netCDF-3 or netCDF-4, double or float\n"
    "variables, their dimensions in either order) and writes the coarse files\n"
    "fN1N2N3, uN1N2N3, wN1N2N3 from its variables TEMP, ALPHA, PRESS, MU, U, W and\n"
    "W_EXTRA, each value as the shortest decimal that reads back as the same\n"
    "double; or with --fine the fine files ...hr from TEMP2 ... W2, exactly as\n"
    "regrid2x writes them.  Each digit is 0..9; 0 is a blank in the names.\n"
    "\n"
    "  --fine           write the fine files instead of the coarse ones\n"
    "  --force          replace files of the state that exist already\n"
    "  --w-extra VALUE  the value after W on every line of the coarse W file,\n"
    "                   for a NetCDF file without W_EXTRA\n"
    "  --state STATE    the state to write of a file of several (regrid2x-export's):\n"
    "                   the number of its digits, as the file's coordinate state\n"
    "                   holds it (103; 2 is 0 0 2), or its names' three characters\n"
    "                   ('1 3')\n"
    "  --help           display this help and exit\n"
    "  --version        output version information and exit\n"
    "\n"
    "All three files are written and synced before the first is put in place,\n"
    "and put in place whole or not at all; nothing is written after any failure.\n";

// A state by the number of its digits (103, 2 for 0 0 2) or by the three
// characters its digits give the names ('1 3'), a blank a 0.
std::string take_state(const char* text, std::optional<StateAsked>& state) {
  const std::string value = text;
  // Three characters at most also keeps the number within 0..999, so the sum below cannot
  // overflow.
  const bool sized = !value.empty() && value.size() <= 3;
  const bool digits = sized && value.find_first_not_of("0123456789") == std::string::npos;
  // A blank is required here, so no value passes as both forms: "103" is digits, "1 3" is names,
  // and "13 " is names too, giving 130.
  const bool names = value.size() == 3 && value.find(' ') != std::string::npos &&
                     value.find_first_not_of(" 0123456789") == std::string::npos;
  if (!digits && !names) {
    return "invalid state '" + value +
           "' for '--state': the number of its digits (103, 2 for 0 0 2) or its names' three characters ('1 3')";
  }
  StateAsked asked{value, 0, std::nullopt};
  // A blank counts as 0 but still takes its place: "1 3" goes 1, 10, 103, the same number as
  // "103".
  for (const char c : value) asked.number = asked.number * 10 + (c == ' ' ? 0 : c - '0');
  if (digits && value.size() < 3) {
    // Pads on the right as the names once did: "2" is 2 with former 200, "10" is 10 with former
    // 100. "0" is 0 either way, so former stays empty and there is nothing to confuse.
    const int former = asked.number * (value.size() == 1 ? 100 : 10);
    if (former != asked.number) asked.former = former;
  }
  // Assigned last, so a refused value leaves the option as it was; the empty string returned means
  // accepted.
  state = asked;
  return {};
}

}  // namespace

RestartCommand parse_restart_command(int argc, char** argv) {
  RestartOptions o;
  // The state rule's lambda writes into o by reference, so o has to outlive the parse.
  const CommandRules rules{help_text,
                           statuses,
                           "",
                           {switch_option("fine", o.fine),
                            switch_option("force", o.force),
                            number_option("w-extra", o.w_extra),
                            {"state", true, [&](const char* v) { return take_state(v, o.state); }}},
                           4,
                           "missing operands: FILE N1 N2 N3 name the NetCDF file and the state",
                           "too many operands: FILE N1 N2 N3 name the NetCDF file and the state"};
  Asked asked = parse_command(rules, argc, argv);
  // Returns before the operands are touched: --help may come with none, and operands[0] would not
  // exist.
  if (asked.text) return {o, std::move(asked.text)};
  // Checked after the whole line is parsed, so the order of the two options does not matter.
  if (o.fine && o.w_extra) throw usage_failure("--w-extra is for the coarse W file: a fine state has no value after W");
  o.file = asked.operands[0];
  if (o.file.empty()) throw usage_failure("the NetCDF file needs a name");
  // Skips FILE, so that take_digits starts at N1.
  o.digits = take_digits(asked.operands.data() + 1);
  return {o, std::nullopt};
}

}  // namespace regrid2x::restart
