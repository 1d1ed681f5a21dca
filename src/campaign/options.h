// The command line of regrid2x-campaign.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/stateid.h"
#include "command/commandline.h"

namespace regrid2x::campaign {

enum class Mode {
  Run,      // list the states of the folders, run them, sum them up
  Rerun,    // run again the states that failed in campaign.json
  Summary,  // sum up from the list and the answers alone
  List,     // only write the list, and states.txt
};

// The options every job of a campaign takes, as its list keeps them.
struct JobFlags {
  bool check_only = false;
  bool netcdf = false;
  std::optional<GridCells> grid;  // --grid: every state's grid
  // " --check-only --netcdf --grid=32x8", as the list's identity and the
  // jobs' command lines take them.
  std::vector<std::string> words() const;
};

struct CampaignOptions {
  Mode mode = Mode::Run;
  int jobs = 0;       // jobs at once; 0: one a CPU, GNU parallel's own choice
  int timeout = 600;  // seconds a job may take; 0: no bound
  JobFlags flags;
  std::vector<std::string> folders;
};

using CampaignCommand = Command<CampaignOptions>;

// regrid2x-campaign [--jobs N] [--timeout SECONDS] [--check-only]
// [--netcdf] [--grid NXxNZ] FOLDER..., --rerun [--jobs N] [--timeout
// SECONDS], --summary [--check-only] [--netcdf], --list FOLDER....  Prints nothing; throws a
// usage error.
CampaignCommand parse_campaign_command(int argc, char** argv);

}  // namespace regrid2x::campaign
