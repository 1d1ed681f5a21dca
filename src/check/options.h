// The command line of regrid2x-check.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "command/commandline.h"
#include "netcdf/gridfile.h"

namespace regrid2x::check {

struct CheckOptions {
  bool json = false;
  std::string png;     // the picture's path, or none
  std::string netcdf;  // the NetCDF copy's path, or none
  NetcdfFormat format = NetcdfFormat::Classic;
  std::array<std::int32_t, 3> digits{};
};

using CheckCommand = Command<CheckOptions>;

// regrid2x-check [--json] [--png FILE] [--netcdf FILE] [--netcdf-format 3|4]
// N1 N2 N3, each N a digit 0..9.  Prints nothing; throws a usage error.
CheckCommand parse_check_command(int argc, char** argv);

}  // namespace regrid2x::check
