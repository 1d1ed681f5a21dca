// The NetCDF file of saved states, coarse or fine, on the copy's schema:
// one state with the variables of its grid exactly as the check's copy
// holds them, and its files' names and SHA-256 in global attributes;
// several along a dimension `state`, with their names, digits, files and
// SHA-256 in variables along it.
#pragma once

#include <array>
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

// What made a file, as its source and history attributes say: the tool
// ("regrid2x-export") and the command of its history, which is the tool's
// own (with --fine for a fine state) when it is empty.
struct Maker {
  const char* tool;
  std::string command;
};

// The content of the file of one state at path: the state's values in a,
// its W file's value after W in w_extra and its files' SHA-256, all of
// which (and the state) must live as long as the content is used.
FileContent one_state_content(const std::string& path, bool fine, const NamedState& state,
                              const std::array<std::string, 3>& sha256, const Fields& a, const FieldArray& w_extra,
                              const Maker& maker);

// The content of the file of several states at path, read one by one into
// a as they are written; states and a must live as long as the content is
// used.
FileContent several_states_content(const std::string& path, bool fine, const std::vector<NamedState>& states, Fields& a,
                                   const Maker& maker);

}  // namespace regrid2x::exporter
