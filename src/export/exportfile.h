// The NetCDF file of saved states, coarse or fine, on the copy's schema:
// one state with the variables of its grid exactly as the check's copy
// holds them, and its files' names and SHA-256 in global attributes;
// several along a dimension `state`, with their names, digits, files and
// SHA-256 in variables along it.
#pragma once

#include <string>
#include <vector>

#include "export/savedstate.h"
#include "netcdf/gridfile.h"
#include "output/outcome.h"

namespace regrid2x::exporter {

// Reads the states, in the order given, and writes them into path through
// the careful output writer.  A state file that cannot be read ends the run
// as regrid2x ends it, with nothing written.
Outcome write_export(const std::string& path, NetcdfFormat format, bool fine, const std::vector<NamedState>& states);

}  // namespace regrid2x::exporter
