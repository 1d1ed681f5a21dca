// The command line of regrid2x-restart.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "command/commandline.h"

namespace regrid2x::restart {

// A state asked of a file of several: one to three digits are the number
// of the coordinate state (2 is 0 0 2, 100 is 1 0 0), as the list of a
// file's states prints it and xarray's sel(state=...) takes it; exactly
// three characters holding a blank are the names' characters ('1 3').
struct StateAsked {
  std::string text;  // as given
  int number = 0;    // the state's digits as one number
  // One or two digits once meant the names' first characters, the rest
  // blanks ("1" was 1 0 0): that number, where it is another, so that a
  // file holding both is refused rather than read at the other state.
  std::optional<int> former;
};

struct RestartOptions {
  bool fine = false;                // the fine files ...hr, else the coarse ones
  bool force = false;               // an existing file of the state may be replaced
  std::optional<double> w_extra;    // the value after W on every coarse W line, when the copy has none
  std::optional<StateAsked> state;  // the state of a file of several
  std::string file;                 // the NetCDF file
  std::array<std::int32_t, 3> digits{};
};

using RestartCommand = Command<RestartOptions>;

// regrid2x-restart [--fine] [--force] [--w-extra VALUE] [--state STATE] FILE
// N1 N2 N3, each N a digit 0..9.  Prints nothing; throws a usage error.
RestartCommand parse_restart_command(int argc, char** argv);

}  // namespace regrid2x::restart
