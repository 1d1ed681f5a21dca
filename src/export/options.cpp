/*
 * Turns the command line into an ExportCommand: either the filled options or a text that takes the
 * place of an export. The option rules are bound to a local ExportOptions, so the shared parser
 * sets its switches, grid and format while it walks the arguments. The operands it hands back are
 * then read here, the output name first and the states after it in threes. A bad operand leaves as
 * a usage failure, before any state file is opened here.
 */
#include "export/options.h"

#include <algorithm>
#include <string>

#include "export/statuses.h"

namespace regrid2x::exporter {
namespace {

// Option names, defaults and the operand order are repeated by hand from the rules and the loop
// below, so a change to either has to be made here too.
constexpr const char* help_text =
    "Usage: regrid2x-export [--fine] [--grid NXxNZ] [--netcdf-format 3|4] OUT.nc\n"
    "                       N1 N2 N3 [N1 N2 N3 ...]\n"
    "Write saved states, as they stand in the current folder, into a NetCDF file.\n"
    "\n"
    "Reads the coarse files fN1N2N3, uN1N2N3, wN1N2N3 (or with --fine the fine\n"
    "files fN1N2N3hr, uN1N2N3hr, wN1N2N3hr) as regrid2x reads them and writes\n"
    "their values, exactly as read, into OUT.nc: a CF NetCDF file with the\n"
    "dimensions, coordinates, bounds and variable names of the copy that\n"
    "regrid2x-check --netcdf writes (TEMP ... W and W_EXTRA, or TEMP2 ... W2),\n"
    "and the files' names and SHA-256.  Several states lie along a dimension\n"
    "state, in the order given, with their digits (103) and their names'\n"
    "characters ('1 3').  regrid2x-restart reads any of them back, bit for bit.\n"
    "Each digit is 0..9; 0 is a blank in the names, as in regrid2x.\n"
    "\n"
    "A state of any grid of the family (16x4 to 8192x2048) is written on its grid,\n"
    "which the F file's first record names; the states of a series must be of one.\n"
    "\n"
    "  --fine           read the fine files instead of the coarse ones\n"
    "  --grid NXxNZ     the grid of every state (by default the one the F file's\n"
    "                   first record names, else regrid2x's own)\n"
    "  --netcdf-format 3|4  netCDF-3 (the default) or netCDF-4, deflated: about\n"
    "                   half the size\n"
    "  --help           display this help and exit\n"
    "  --version        output version information and exit\n"
    "\n"
    "OUT.nc is written to a temporary beside it and put in place whole; it is\n"
    "never one of the state's files.\n";

}  // namespace

ExportCommand parse_export_command(int argc, char** argv) {
  ExportOptions o;
  // The format handler captures o by reference, so o must be declared before the rules and outlive
  // the parse.
  const CommandRules rules{help_text,
                           statuses,
                           "a state file that cannot be read ends the export with regrid2x's diagnostic and "
                           "status (24, 59, 64, 9, 30, 39), nothing written.",
                           {switch_option("fine", o.fine),
                            grid_option(o.grid),
                            {"netcdf-format", true, [&](const char* v) { return take_netcdf_format(v, o.format); }}},
                           4,
                           "missing operands: OUT.nc N1 N2 N3 name the NetCDF file and a state, three digits each",
                           "",
                           3};
  Asked asked = parse_command(rules, argc, argv);
  // Returned before the operands are touched, since a request for a text need not come with any.
  if (asked.text) return {o, std::move(asked.text)};
  o.file = asked.operands[0];
  if (o.file.empty()) throw usage_failure("the NetCDF file needs a name");
  // Operand 0 is the file, so OUT.nc 1 0 3 1 0 4 gives states at n = 1 and n = 4 and stops at 7.
  // The body indexes n + 1 and n + 2 unchecked and relies on whole groups of three.
  for (std::size_t n = 1; n < asked.operands.size(); n += 3) {
    const std::array<std::int32_t, 3> digits = take_digits(asked.operands.data() + n);
    // A repeated state would become two records with the same number along the series.
    if (std::find(o.states.begin(), o.states.end(), digits) != o.states.end()) {
      throw usage_failure("the state " + asked.operands[n] + " " + asked.operands[n + 1] + " " + asked.operands[n + 2] +
                          " is given twice");
    }
    // Kept in the order given, not sorted.
    o.states.push_back(digits);
  }
  return {o, std::nullopt};
}

}  // namespace regrid2x::exporter
