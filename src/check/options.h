// The command line of regrid2x-check.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "command/commandline.h"
#include "output/outputoptions.h"

namespace regrid2x::check {

// The outputs (--json, --png, --netcdf, --netcdf-format), the grid of the
// coarse files (--grid) and the state.
struct CheckOptions : OutputOptions {
  std::optional<GridCells> grid;
  std::array<std::int32_t, 3> digits{};
};

using CheckCommand = Command<CheckOptions>;

// regrid2x-check [--json] [--png FILE] [--netcdf FILE] [--netcdf-format 3|4]
// N1 N2 N3, each N a digit 0..9.  Prints nothing; throws a usage error.
CheckCommand parse_check_command(int argc, char** argv);

}  // namespace regrid2x::check
