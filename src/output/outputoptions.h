// The outputs a companion's command line may ask for besides its report,
// one block that each tool's options hold: --json (the report as one JSON
// object), --png FILE, --netcdf FILE and --netcdf-format 3|4, their parser
// rules and the rules between them.
#pragma once

#include <string>
#include <vector>

#include "command/commandline.h"

namespace regrid2x {

// netCDF-3 with 64-bit offsets, or netCDF-4 (HDF5) with every variable
// deflated and shuffled.
enum class NetcdfFormat { Classic, Netcdf4 };

// The value of --netcdf-format, 3 or 4: what is wrong with it, or nothing
// when it is taken.
std::string take_netcdf_format(const char* text, NetcdfFormat& format);

struct OutputOptions {
  bool json = false;   // the report as one JSON object, the failures too
  std::string png;     // the picture's path, or none
  std::string netcdf;  // the NetCDF file's path, or none
  NetcdfFormat format = NetcdfFormat::Classic;
  bool format_given = false;  // --netcdf-format, which needs --netcdf

  // The parser's rules of the four options, which fill this block.
  std::vector<OptionRule> option_rules();
  // Once the command line is read, before anything else: --netcdf-format
  // only with --netcdf, and never one file for the picture and the NetCDF
  // file.  Throws the usage error, which says whether JSON was asked for.
  void refuse_wrongly_asked() const;
};

}  // namespace regrid2x
