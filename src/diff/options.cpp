#include "diff/options.h"

#include <cmath>
#include <utility>
#include <vector>

#include "diff/statuses.h"
#include "output/stateguard.h"

namespace regrid2x::diff {
namespace {

constexpr const char* help_text =
    "Usage: regrid2x-diff [--json] [--png FILE] [--netcdf FILE] [--netcdf-format 3|4]\n"
    "                     [--abs TOL] [--rel TOL] A B\n"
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
    "  --json           print the comparison as one JSON object instead of the table,\n"
    "                   with the SHA-256 of the six files\n"
    "  --png FILE       also draw A, B and A - B for each field in FILE\n"
    "  --netcdf FILE    also write A, B and A - B of every field into FILE, a NetCDF\n"
    "                   file (CF conventions), with the files' SHA-256\n"
    "  --netcdf-format 3|4  netCDF-3 (the default) or netCDF-4, deflated\n"
    "  --abs TOL        a point is within the tolerances when |A - B| <= TOL\n"
    "  --rel TOL        or when |A - B| / max(|A|, |B|) <= TOL (both 0 by default)\n"
    "  --help           display this help and exit\n"
    "  --version        output version information and exit\n";

std::string take_tolerance(const char* text, const char* option, double& v) {
  if (take_number(text, v) && is_tolerance(v)) return {};
  return std::string("invalid tolerance '") + text + "' for '" + option + "': a finite number, 0 or more";
}

}  // namespace

bool is_tolerance(double v) { return std::isfinite(v) && v >= 0; }

DiffCommand parse_diff_command(int argc, char** argv) {
  DiffOptions o;
  std::vector<OptionRule> options = o.option_rules();
  options.push_back({"abs", true, [&](const char* v) { return take_tolerance(v, "--abs", o.abs); }});
  options.push_back({"rel", true, [&](const char* v) { return take_tolerance(v, "--rel", o.rel); }});
  const CommandRules rules{help_text,
                           statuses,
                           "a file that cannot be read whole ends the run with one line and the status of "
                           "regrid2x's readers (24, 59, 64, 9, 30, 39).",
                           std::move(options),
                           2,
                           "missing operands: A and B name the F files of two states",
                           "too many operands: A and B name the F files of two states"};
  Asked asked = parse_command(rules, argc, argv);
  if (asked.text) return {o, std::move(asked.text)};
  o.refuse_wrongly_asked();
  o.a = asked.operands[0];
  o.b = asked.operands[1];
  return {o, std::nullopt};
}

}  // namespace regrid2x::diff
