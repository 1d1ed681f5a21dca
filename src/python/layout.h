// A state as the export's file of it holds it, made in memory: the names
// of its files by the naming rule, and the file itself, whose header,
// coordinates and attributes the xarray backend takes as they stand.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/stateid.h"
#include "netcdf/gridfile.h"

namespace regrid2x::python {

using Digits = std::array<std::int32_t, 3>;

// The state whose F file has this name (no folder), coarse ("f123", "f1 3")
// or fine ("f123hr"), by the naming rule; none for any other name.
struct NamedBy {
  Digits digits;
  bool fine;
};
std::optional<NamedBy> state_of_f_name(const std::string& name);

// The names of the F, U and W files of a state, on its grid.
std::array<std::string, 3> file_names(const Digits& digits, bool fine);

// Each on grid, the grid of the state's files.
//
// The NetCDF file (netCDF-3) that regrid2x-export writes of the state (made
// once a grid by the package, for its layout), its field values all zero and its grid's coordinates and bounds as they
// are, with the SHA-256 given for its files, and source and history naming the Python package's call (`command`) and
// the state's F file.  Throws a NotDone when it cannot be made.
std::string export_image(const Digits& digits, bool fine, const std::array<std::string, 3>& sha256,
                         const std::string& command, const std::string& f_path, GridCells grid);

// The text attributes of that file (the file's under "", each variable's
// under its name), the only ones that differ from state to state, made
// from its definitions alone.
TextAttributes export_attributes(const Digits& digits, bool fine, const std::array<std::string, 3>& sha256,
                                 const std::string& command, const std::string& f_path, GridCells grid);

// The text attributes of regrid2x-export's file of the states, in order,
// made from its definitions alone.
TextAttributes series_attributes(const std::vector<Digits>& states, bool fine, const std::string& command,
                                 const std::string& path, GridCells grid);

}  // namespace regrid2x::python
