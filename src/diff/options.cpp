/*
 * Reads the command line into a DiffOptions or a text to print, and reports misuse by throwing.
 * The rules for the shared outputs come from OutputOptions and three more are added here, whose
 * callbacks write straight into the options and return an empty string for a good value or a
 * message for a bad one. Checks that need the whole command line, such as grids against states,
 * wait until parse_command has returned.
 */
#include "diff/options.h"

#include <cmath>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "diff/statuses.h"
#include "output/stateguard.h"

namespace regrid2x::diff {
namespace {

constexpr const char* help_text =
    "Usage: regrid2x-diff [--json] [--png FILE] [--netcdf FILE] [--netcdf-format 3|4]\n"
    "                     [--abs TOL] [--rel TOL] [--grid NXxNZ[,NXxNZ...]] A B [C]\n"
    "Compare two states field by field.\n"
    "\n"
    "A and B each name the F file of a state, coarse or fine (run1/f123,\n"
    "run2/f124hr); its U and W files are found beside it by the same naming.\n"
    "Everything the files hold is compared: the fields, the x and z columns (the\n"
    "grid) and the coarse W file's value after W.  For each field: how many points\n"
    "differ, the largest |A - B| and the largest relative difference with their\n"
    "points, the RMS difference, and for fine files how many texts differ.  NaN\n"
    "against NaN is equal, -0 against +0 equal in value but not identical.\n"
    "\n"
    "States of two rungs of the ladder (grids 16x4 to 8192x2048) are compared on\n"
    "the coarser grid, the finer state coarsened as regrid2x-coarsen does, as many\n"
    "times as it takes; their fields' values alone are compared.  With C, three\n"
    "successive rungs coarse to fine, each field's observed order of convergence,\n"
    "log2(rms(A - B) / rms(B - C)) on A's grid, follows the comparison of A and B.\n"
    "\n"
    "  --json           print the comparison as one JSON object instead of the table,\n"
    "                   with the SHA-256 of the six files\n"
    "  --png FILE       also draw A, B and A - B for each field in FILE\n"
    "  --netcdf FILE    also write A, B and A - B of every field into FILE, a NetCDF\n"
    "                   file (CF conventions), with the files' SHA-256\n"
    "  --netcdf-format 3|4  netCDF-3 (the default) or netCDF-4, deflated\n"
    "  --abs TOL        a point is within the tolerances when |A - B| <= TOL\n"
    "  --rel TOL        or when |A - B| / max(|A|, |B|) <= TOL (both 0 by default)\n"
    "  --grid NXxNZ[,NXxNZ...]  the grid of every state, or of each in turn (by\n"
    "                   default the one its F file's first record names)\n"
    "  --help           display this help and exit\n"
    "  --version        output version information and exit\n";

// --grid G, or G,G(,G): one grid for every state, or one for each.
std::string take_grids(const char* text, std::vector<GridCells>& grids) {
  // Starting from an empty list makes a later call replace the grids of an earlier one instead of
  // adding to them.
  grids.clear();
  std::string_view rest = text;
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::optional<GridCells> grid = read_grid_text(rest.substr(0, comma));
    // The size is tested before the push, so three grids fit and a fourth is refused even if it
    // reads well. For "512x128,1024x256" the first pass takes "512x128" and the second, finding no
    // comma, takes all that is left and ends the loop.
    if (!grid || grids.size() == 3) {
      // Grids already taken from the same text are dropped, so a refused list leaves nothing half
      // filled.
      grids.clear();
      return "invalid grids '" + std::string(text) +
             "' for '--grid': NXxNZ, or one for each state with commas between (512x128,1024x256), each with NX "
             "= 4 NZ and NZ a power of two from 4 to 2048";
    }
    grids.push_back(*grid);
    if (comma == std::string_view::npos) return {};
    rest = rest.substr(comma + 1);
  }
}

std::string take_tolerance(const char* text, const char* option, double& v) {
  // The number must be read first, since is_tolerance looks at the v that take_number fills.
  if (take_number(text, v) && is_tolerance(v)) return {};
  return std::string("invalid tolerance '") + text + "' for '" + option + "': a finite number, 0 or more";
}

}  // namespace

// isfinite turns away NaN and both infinities. A negative zero passes, as -0.0 >= 0 holds.
bool is_tolerance(double v) { return std::isfinite(v) && v >= 0; }

DiffCommand parse_diff_command(int argc, char** argv) {
  DiffOptions o;
  std::vector<OptionRule> options = o.option_rules();
  // These callbacks hold o by reference, so o must outlive the parsing, and the rules must not be
  // kept beyond this function.
  options.push_back({"abs", true, [&](const char* v) { return take_tolerance(v, "--abs", o.abs); }});
  options.push_back({"rel", true, [&](const char* v) { return take_tolerance(v, "--rel", o.rel); }});
  options.push_back({"grid", true, [&](const char* v) { return take_grids(v, o.grids); }});
  const CommandRules rules{help_text,
                           statuses,
                           "a file that cannot be read whole ends the run with one line and the status of "
                           "regrid2x's readers (24, 59, 64, 9, 30, 39).",
                           std::move(options),
                           2,
                           "missing operands: A and B name the F files of two states",
                           "too many operands: A and B name the F files of two states, C that of a third",
                           1};
  Asked asked = parse_command(rules, argc, argv);
  // A text to print, as for --help, ends the parsing before the operands are looked at, so it
  // needs no A or B.
  if (asked.text) return {o, std::move(asked.text)};
  if (asked.operands.size() > 3) throw usage_failure(rules.too_many);
  // Called once all options are in, so the order they were given in does not matter.
  o.refuse_wrongly_asked();
  // The first two operands are indexed without a test here: parse_command has to have refused a
  // shorter list, for which the rules give it the message.
  o.a = asked.operands[0];
  o.b = asked.operands[1];
  if (asked.operands.size() == 3) o.c = asked.operands[2];
  // Checked here because --grid may come before the operands, whose number is not known until the
  // end. No grid or a single one suits two or three states; two grids with three states are
  // refused, as it would be unclear which state goes without.
  if (o.grids.size() > 1 && o.grids.size() != asked.operands.size()) {
    throw usage_failure("--grid gives " + std::to_string(o.grids.size()) + " grids for " +
                        std::to_string(asked.operands.size()) + " states: give one for every state, or one for each");
  }
  return {o, std::nullopt};
}

}  // namespace regrid2x::diff
