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

// What a command line asks for: a check with its options, a text to print
// (the help, the version), or nothing, for a usage error.
struct CommandLine {
  enum class Ask { Check, Print, UsageError };
  Ask ask = Ask::Check;
  Options options;   // of a check
  std::string text;  // to print, or what is wrong with the command line
};

// regrid2x-check [--json] [--png FILE] [--netcdf FILE] N1 N2 N3, each N a
// digit 0..9.  Prints nothing.
CommandLine parse_command_line(int argc, char** argv);

}  // namespace regrid2x::check
