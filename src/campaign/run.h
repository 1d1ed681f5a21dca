// The story of a run of regrid2x-campaign, from its options to its exit
// status.
#pragma once

#include "campaign/options.h"

namespace regrid2x::campaign {

// The run that the options ask for; its status.  Throws a Failure.
int run_campaign(const CampaignOptions& options);

}  // namespace regrid2x::campaign
