// The answers that a run's jobs hand back to the campaign that runs them,
// one file a job in a folder of the campaign's own: a campaign counts its
// states by these, never by the states' answer files, which hold whatever
// job ran there last (another campaign's, on an overlapping tree).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "report/jsonobject.h"

namespace regrid2x::campaign {

// The object of an answer file: a regular file of one whole JSON object,
// or none.
std::optional<json> answer_at(const std::string& path);

class HandedBack {
 public:
  // The folder made empty (one that a campaign killed outright left is
  // cleared first); throws a Failure (3) when it cannot be.
  HandedBack();
  // Removed, with the answers in it.
  ~HandedBack();
  HandedBack(const HandedBack&) = delete;
  HandedBack& operator=(const HandedBack&) = delete;

  // The job's --hand-back, with GNU parallel's sequence number in it.
  static std::string job_argument();
  // The answer of the job of the list's state seq (from 1), if it handed
  // one back.
  std::optional<json> answer(std::size_t seq) const;
};

}  // namespace regrid2x::campaign
