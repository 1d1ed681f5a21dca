// One campaign at a time in a folder: the lock it holds there for its whole
// run, and the identity of its list.
#pragma once

#include <string>

namespace regrid2x::campaign {

// The lock on campaign.lock in the folder the campaign is run from, held
// while it lives (a campaign killed outright leaves none).  Throws a
// Failure (8) naming the campaign that holds it, before anything is written.
class CampaignLock {
 public:
  CampaignLock();
  ~CampaignLock();
  CampaignLock(const CampaignLock&) = delete;
  CampaignLock& operator=(const CampaignLock&) = delete;

 private:
  int fd_ = -1;
};

// A new list's identity: 32 hexadecimal digits from the system's random
// source.
std::string new_list_id();

}  // namespace regrid2x::campaign
