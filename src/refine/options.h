// The command line of regrid2x-refine.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/stateid.h"
#include "command/commandline.h"

namespace regrid2x::refine {

struct RefineOptions {
  std::optional<GridCells> grid;  // the grid of the files read, when given
  bool fine = false;              // the state's hr files are read, else its coarse ones
  bool force = false;             // an existing fine file may be replaced
  bool exact_text = false;        // the shortest text of each value, not regrid2x's five digits
  int threads = 0;                // 0: as many as the cores it may use
  std::array<std::int32_t, 3> digits{};
  std::string folder;  // where the fine files go; empty: beside the state
};

using RefineCommand = Command<RefineOptions>;

// regrid2x-refine [--grid NXxNZ] [--fine] [--force] [--exact-text]
// [--threads N] N1 N2 N3 [DIR].  Prints nothing; throws a usage error.
RefineCommand parse_refine_command(int argc, char** argv);

}  // namespace regrid2x::refine
