#include "restart/options.h"

#include <getopt.h>

#include <cmath>

namespace regrid2x::restart {
namespace {

constexpr const char* help_text =
    "Usage: regrid2x-restart [--fine] [--force] [--w-extra VALUE] FILE N1 N2 N3\n"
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
    "  --help           display this help and exit\n"
    "  --version        output version information and exit\n"
    "\n"
    "All three files are written and synced before the first is put in place,\n"
    "and put in place whole or not at all; nothing is written after any failure.\n"
    "\n"
    "Exit status: 0 written, 2 a usage error, 3 a file that cannot be written,\n"
    "4 an input that cannot be used (missing, not a NetCDF file, cut short, a\n"
    "variable missing, packed or of the wrong shape or type, coordinates not the\n"
    "grid's, a missing value), 5 a file of the state that exists, without --force,\n"
    "41 memory or libnetcdf that cannot be had.\n";

RestartCommand usage_error(const std::string& what) { return RestartCommand::usage_error(what); }

}  // namespace

RestartCommand parse_restart_command(int argc, char** argv) {
  enum { fine_option = 1, force_option, w_extra_option, help_option, version_option };
  static const option long_options[] = {{"fine", no_argument, nullptr, fine_option},
                                        {"force", no_argument, nullptr, force_option},
                                        {"w-extra", required_argument, nullptr, w_extra_option},
                                        {"help", no_argument, nullptr, help_option},
                                        {"version", no_argument, nullptr, version_option},
                                        {nullptr, 0, nullptr, 0}};
  RestartOptions o;
  opterr = 0;  // the messages below name the program as it is, not as it was started
  for (;;) {
    const int c = ::getopt_long(argc, argv, ":", long_options, nullptr);
    if (c == -1) break;
    switch (c) {
      case fine_option:
        o.fine = true;
        break;
      case force_option:
        o.force = true;
        break;
      case w_extra_option: {
        double v = 0;
        if (!take_number(optarg, v)) {
          return usage_error("invalid value '" + std::string(optarg) + "' for '--w-extra': not a number");
        }
        o.w_extra = v;
        break;
      }
      case help_option:
        return RestartCommand::print(help_text);
      case version_option:
        return RestartCommand::print("regrid2x-restart (regrid2x) " REGRID2X_VERSION "\n");
      default:
        return usage_error(option_refused(c, argv));
    }
  }
  const int operands = argc - optind;
  if (operands != 4) {
    return usage_error(operands < 4 ? "missing operands: FILE N1 N2 N3 name the NetCDF file and the state"
                                    : "too many operands: FILE N1 N2 N3 name the NetCDF file and the state");
  }
  if (o.fine && o.w_extra) return usage_error("--w-extra is for the coarse W file: a fine state has no value after W");
  o.file = argv[optind];
  if (o.file.empty()) return usage_error("the NetCDF file needs a name");
  if (std::string why; !take_digits(argv + optind + 1, o.digits, why)) return usage_error(why);
  return RestartCommand::run(o);
}

}  // namespace regrid2x::restart
