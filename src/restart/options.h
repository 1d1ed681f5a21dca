// The command line of regrid2x-restart.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "command/commandline.h"

namespace regrid2x::restart {

struct RestartOptions {
  bool fine = false;                                 // the fine files ...hr, else the coarse ones
  bool force = false;                                // an existing file of the state may be replaced
  std::optional<double> w_extra;                     // the value after W on every coarse W line, when the copy has none
  std::optional<std::array<std::int32_t, 3>> state;  // the state of a file of several
  std::string file;                                  // the NetCDF file
  std::array<std::int32_t, 3> digits{};
};

using RestartCommand = Command<RestartOptions>;

// regrid2x-restart [--fine] [--force] [--w-extra VALUE] [--state STATE] FILE
// N1 N2 N3, each N a digit 0..9.  Prints nothing; throws a usage error.
RestartCommand parse_restart_command(int argc, char** argv);

}  // namespace regrid2x::restart
