// The NetCDF file of saved states, coarse or fine, on the copy's schema:
// one state with the variables of its grid exactly as the check's copy
// holds them, and its files' names and SHA-256 in global attributes;
// several along a dimension `state`, with their names, digits, files and
// SHA-256 in variables along it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "export/savedstate.h"
#include "netcdf/gridfile.h"
#include "output/outcome.h"

namespace regrid2x::exporter {

// Reads the states, in the order given, each on the grid the grid rule
// takes (asked: --grid), and writes them into path through the careful
// output writer.  A state file that cannot be read ends the run as
// regrid2x ends it, and a series of states of two grids is refused (2),
// with nothing written.
Outcome write_export(const std::string& path, NetcdfFormat format, bool fine, const std::vector<NamedState>& states,
                     const std::optional<GridCells>& asked = std::nullopt);

// What made a file, as its source and history attributes say: the tool
// ("regrid2x-export") and the command of its history, which is the tool's
// own (with --fine for a fine state) when it is empty.
struct Maker {
  const char* tool;
  std::string command;
};

// The content of the file of one state at path, on the grid of its files
// (cells): the state's values in a, its W file's value after W in w_extra
// and its files' SHA-256, all of which (and the state) must live as long
// as the content is used.
FileContent one_state_content(const std::string& path, bool fine, const NamedState& state,
                              const std::array<std::string, 3>& sha256, const Fields& a, const FieldArray& w_extra,
                              const Maker& maker, GridCells cells);

// Where a series starts: its first state already read into the arrays
// (first, with its W file's value after W in w_extra), or none; and the
// grid asked for the states read as they are written.
struct SeriesStart {
  const SavedState* first = nullptr;
  FieldArray* w_extra = nullptr;
  std::optional<GridCells> asked;
  // The definitions alone make the last record too, so that their file has
  // the whole file's length (the room the export needs is had before its
  // values are written); not for one whose attributes alone are read, which
  // would take the room of every state's values in memory.
  bool whole_length = true;
};

// The content of the file of several states at path, all of the grid
// cells, read one by one into a as they are written (the first as start
// gives it); a state of another grid is refused (2).  states, a and what
// start points to must live as long as the content is used.
FileContent several_states_content(const std::string& path, bool fine, const std::vector<NamedState>& states, Fields& a,
                                   const Maker& maker, GridCells cells, const SeriesStart& start = {});

}  // namespace regrid2x::exporter
