// Layer export: regrid2x-export, a saved state as it stands into a NetCDF
// file on the copy's schema; on the tool's layers but regrid, and the
// report, output, command, digest and netcdf floors.
//
// The command line of regrid2x-export.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command/commandline.h"
#include "netcdf/gridfile.h"

namespace regrid2x::exporter {

struct ExportOptions {
  bool fine = false;              // the fine files ...hr, else the coarse ones
  std::optional<GridCells> grid;  // --grid: every state's grid
  NetcdfFormat format = NetcdfFormat::Classic;
  std::string file;                                 // the NetCDF file written
  std::vector<std::array<std::int32_t, 3>> states;  // the digits of each, in the order given
};

using ExportCommand = Command<ExportOptions>;

// regrid2x-export [--fine] [--grid NXxNZ] [--netcdf-format 3|4] OUT.nc N1 N2 N3
// [N1 N2 N3 ...], each N a digit 0..9, no state twice.  Prints nothing;
// throws a usage error.
ExportCommand parse_export_command(int argc, char** argv);

}  // namespace regrid2x::exporter
