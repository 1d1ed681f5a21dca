// The command line of regrid2x-check.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace regrid2x::check {

struct Options {
  bool json = false;
  std::string png;     // the picture's path, or none
  std::string netcdf;  // the NetCDF copy's path, or none
  std::array<std::int32_t, 3> digits{};
};

// regrid2x-check [--json] [--png FILE] [--netcdf FILE] N1 N2 N3, each N a digit 0..9.
// --help and --version print on standard output and exit 0; a usage error
// says what is wrong on standard error and exits 2.
Options parse_options(int argc, char** argv);

}  // namespace regrid2x::check
