// regrid2x-campaign: every state of the folders given and of every folder
// below them regridded and checked, one regrid2x-job a state under GNU
// parallel, and the campaign summed up in campaign.json.
#include "campaign/options.h"
#include "campaign/run.h"
#include "report/companion.h"

int main(int argc, char** argv) {
  // SIGXFSZ left as the campaign found it, for the jobs it runs.
  return regrid2x::run_companion("regrid2x-campaign", argc, argv, regrid2x::campaign::parse_campaign_command,
                                 regrid2x::campaign::run_campaign, {.file_size_limit_reported = false});
}
