#include "check/result/result.h"

namespace regrid2x::check {
namespace {

std::string names_of(std::span<const FileRecord> records) {
  std::string names;
  for (const FileRecord& f : records) names += (names.empty() ? "" : " ") + f.name;
  return names;
}

}  // namespace

std::string FileRecord::role() const { return std::string(fine ? "fine_" : "coarse_") + file->letter; }

const FileRecord& CheckResult::record(const StateFile& file, bool of_fine) const {
  const auto n = static_cast<std::size_t>(&file - state_files.data());
  return files[of_fine ? state_files.size() + n : n];
}

bool CheckResult::identical() const {
  for (const FileRecord& f : fine_files()) {
    if (f.verdict.difference) return false;
  }
  return true;
}

std::string verdict_line(const CheckResult& r) {
  std::string different;
  for (const FileRecord& f : r.fine_files()) {
    if (f.verdict.difference) different += (different.empty() ? "" : " ") + f.name;
  }
  if (different.empty()) {
    return "identical: " + names_of(r.fine_files()) + " are exactly what regrid2x makes of " +
           names_of(r.coarse_files());
  }
  return "DIFFERENT: " + different + " not what regrid2x makes of " + names_of(r.coarse_files());
}

}  // namespace regrid2x::check
