// Layer job: regrid2x-job, every state of a folder regridded and checked,
// each answer written whole beside it; on the tool's naming, and the report,
// output and command floors.
//
// The command line of regrid2x-job.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/stateid.h"
#include "command/commandline.h"

namespace regrid2x::job {

struct JobOptions {
  bool check_only = false;        // check the fine states there, without regridding
  bool netcdf = false;            // and write each state's copy NNN.nc
  bool list = false;              // only list the states of each folder given, NUL-ended
  std::optional<GridCells> grid;  // --grid: every state's grid
  std::string folder;
  std::vector<std::string> folders;                 // with list: every folder given
  std::vector<std::array<std::int32_t, 3>> states;  // the digits given; none: every state in the folder
  // A campaign's: the identity of its list, in every answer; and the file
  // the one state's answer is handed back in, whole, besides its own.
  std::string list_id;
  std::string hand_back;
};

using JobCommand = Command<JobOptions>;

// regrid2x-job [--check-only] [--netcdf] [--grid NXxNZ] DIR [N1 N2 N3 ...], or
// regrid2x-job --list DIR....  Prints nothing; throws a usage error.
JobCommand parse_job_command(int argc, char** argv);

}  // namespace regrid2x::job
