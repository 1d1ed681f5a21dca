/*
 * Turns the argument list of regrid2x-check into a CheckCommand and holds the help text. The
 * options shared with other outputs and the grid option are gathered into one rule list, which
 * parse_command applies to the arguments. What it hands back is either a text, returned at once,
 * or the operands, from which the state's digits are taken. The combination of options is judged
 * last, and bad digits leave as a thrown Failure.
 */
#include "check/options.h"

#include "check/statuses.h"
#include "output/stateguard.h"

namespace regrid2x::check {
namespace {

// Adjacent literals join into one string, so each line needs its own \n. By the rules stated here,
// the state 1 2 0 has the coarse file "f12 " and the fine file "f12 hr", and a 512 x 128 coarse
// grid goes with a 1024 x 256 fine one.
constexpr const char* help_text =
    "Usage: regrid2x-check [--grid NXxNZ] [--json] [--png FILE] [--netcdf FILE]\n"
    "                      [--netcdf-format 3|4] N1 N2 N3\n"
    "Check a state that regrid2x carried onto the fine grid, in the current folder.\n"
    "\n"
    "Reads the coarse files fN1N2N3, uN1N2N3, wN1N2N3 and the fine files fN1N2N3hr,\n"
    "uN1N2N3hr, wN1N2N3hr (each digit 0..9; 0 is a blank in the names, as in\n"
    "regrid2x), regrids the coarse state afresh and prints, for each field, its\n"
    "extremes and mean on both grids, the drift of the mean, the round trip onto\n"
    "the coarse points and the seam at x = 0 = 4; then W at the walls, the\n"
    "divergence of the velocity, and whether each fine file is byte for byte what\n"
    "regrid2x writes.  Nothing in the folder is written but the files that --png\n"
    "and --netcdf name.  The coarse files may be of any grid of the family (the\n"
    "fine files then of its double, as regrid2x-refine writes them), found from\n"
    "the F file's first record, 512 x 128 where it names no other.\n"
    "\n"
    "  --grid NXxNZ     the grid of the coarse files (16x4 ... 4096x1024); their\n"
    "                   first and last records must hold its coordinates\n"
    "  --json           print the figures as one JSON object instead of the table,\n"
    "                   with the SHA-256 of the six files, after the outputs\n"
    "  --png FILE       also draw the coarse and fine fields and the round trip\n"
    "                   in FILE\n"
    "  --netcdf FILE    also write both states, their round trips and the files'\n"
    "                   SHA-256 into FILE, a NetCDF file (CF conventions)\n"
    "  --netcdf-format 3|4  netCDF-3 (the default) or netCDF-4, deflated: about\n"
    "                   half the size\n"
    "  --help           display this help and exit\n"
    "  --version        output version information and exit\n"
    "\n"
    "Each fine file's verdict: identical, differs from a line, missing, not\n"
    "readable, cut short, longer, or not a fine file.  With --json, exactly one\n"
    "JSON object on every outcome, the failures too.\n";

}  // namespace

CheckCommand parse_check_command(int argc, char** argv) {
  CheckOptions o;
  // parse_command is never handed o: what the options set can reach it only through these rules,
  // so o must outlive the parse.
  std::vector<OptionRule> options = o.option_rules();
  options.push_back(grid_option(o.grid));
  // The values go by position. The 3 is the operand count and must agree with the size of
  // CheckOptions::digits; the two messages after it serve too few and too many.
  const CommandRules rules{help_text,
                           statuses,
                           "a coarse file that is missing, unreadable or no valid state ends the run with the "
                           "diagnostic and status of regrid2x (24, 59, 64, 9, 30, 39...).",
                           options,
                           3,
                           "missing digits: N1 N2 N3 name the state",
                           "too many operands: N1 N2 N3 name the state"};
  Asked asked = parse_command(rules, argc, argv);
  // Returns before the operands are read, so digits stays 0 0 0 here and names no state.
  if (asked.text) return {o, std::move(asked.text)};
  try {
    // Only a pointer is passed, without a length, so this relies on the operand count given in the
    // rules.
    o.digits = take_digits(asked.operands.data());
  } catch (Failure& failed) {
    failed.json_asked = o.json;  // a script that asked for JSON gets the failure object
    // Rethrows the same object, caught by reference, so the mark set above travels with it.
    throw;
  }
  o.refuse_wrongly_asked();
  return {o, std::nullopt};
}

}  // namespace regrid2x::check
