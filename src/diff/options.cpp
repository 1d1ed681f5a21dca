#include "diff/options.h"

#include <getopt.h>

#include <cmath>
#include <string_view>

namespace regrid2x::diff {
namespace {

constexpr const char* help_text =
    "Usage: regrid2x-diff [--json] [--png FILE] [--abs TOL] [--rel TOL] A B\n"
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
    "  --json           print the comparison as one JSON object instead of the table\n"
    "  --png FILE       also draw A, B and A - B for each field in FILE\n"
    "  --abs TOL        a point is within the tolerances when |A - B| <= TOL\n"
    "  --rel TOL        or when |A - B| / max(|A|, |B|) <= TOL (both 0 by default)\n"
    "  --help           display this help and exit\n"
    "  --version        output version information and exit\n"
    "\n"
    "Exit status: 0 if the states are identical or within the tolerances, 1 if they\n"
    "differ, 2 for a usage error, 3 if the picture cannot be written, 38 if the\n"
    "report cannot be written; a file that cannot be read whole ends the run with\n"
    "one line and the status of regrid2x's readers (24, 59, 64, 9, 30, 39).\n";

DiffCommand usage_error(const std::string& what) { return DiffCommand::usage_error(what); }

// A tolerance: a finite number, 0 or more.
bool tolerance(std::string_view text, double& v) { return take_number(text, v) && std::isfinite(v) && v >= 0; }

}  // namespace

DiffCommand parse_diff_command(int argc, char** argv) {
  enum { json_option = 1, png_option, abs_option, rel_option, help_option, version_option };
  static const option long_options[] = {{"json", no_argument, nullptr, json_option},
                                        {"png", required_argument, nullptr, png_option},
                                        {"abs", required_argument, nullptr, abs_option},
                                        {"rel", required_argument, nullptr, rel_option},
                                        {"help", no_argument, nullptr, help_option},
                                        {"version", no_argument, nullptr, version_option},
                                        {nullptr, 0, nullptr, 0}};
  DiffOptions o;
  opterr = 0;  // the messages below name the program as it is, not as it was started
  for (;;) {
    const int c = ::getopt_long(argc, argv, ":", long_options, nullptr);
    if (c == -1) break;
    switch (c) {
      case json_option:
        o.json = true;
        break;
      case png_option:
        o.png = optarg;
        if (o.png.empty()) return usage_error("option '--png' needs a file name");
        break;
      case abs_option:
      case rel_option:
        if (!tolerance(optarg, c == abs_option ? o.abs : o.rel)) {
          return usage_error(std::string("invalid tolerance '") + optarg + "' for '" +
                             (c == abs_option ? "--abs" : "--rel") + "': a finite number, 0 or more");
        }
        break;
      case help_option:
        return DiffCommand::print(help_text);
      case version_option:
        return DiffCommand::print("regrid2x-diff (regrid2x) " REGRID2X_VERSION "\n");
      default:
        return usage_error(option_refused(c, argv));
    }
  }
  const int operands = argc - optind;
  if (operands != 2) {
    return usage_error(operands < 2 ? "missing operands: A and B name the F files of two states"
                                    : "too many operands: A and B name the F files of two states");
  }
  o.a = argv[optind];
  o.b = argv[optind + 1];
  return DiffCommand::run(o);
}

}  // namespace regrid2x::diff
