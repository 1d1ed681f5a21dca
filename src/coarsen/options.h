// The command line of regrid2x-coarsen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/stateid.h"
#include "command/commandline.h"

namespace regrid2x::coarsen {

struct CoarsenOptions {
  std::optional<GridCells> grid;  // the grid of the files read, when given
  bool fine = false;              // the state's hr files are read, else its coarse ones
  bool force = false;             // an existing file may be replaced
  double w_extra = 0;             // the value after W on every line of the coarse W file
  std::array<std::int32_t, 3> digits{};
  std::string folder;  // where the coarser files go
};

using CoarsenCommand = Command<CoarsenOptions>;

// regrid2x-coarsen [--grid NXxNZ] [--fine] [--force] --w-extra VALUE
// N1 N2 N3 DIR.  Prints nothing; throws a usage error.
CoarsenCommand parse_coarsen_command(int argc, char** argv);

}  // namespace regrid2x::coarsen
