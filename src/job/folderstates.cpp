/*
 * Turns the names in a folder into states, and given digits into the names they stand for.
 * list_folder puts each name through digits_of_name and keeps a state when its u and w partners
 * are listed too, while states_of starts from the digits. Both sort with by_name, so either result
 * runs in one order.
 */
#include "job/folderstates.h"

#include <dirent.h>

#include <algorithm>
#include <set>

#include "base/stateid.h"

namespace regrid2x::job {
namespace {

// Compares bytes, so a blank comes before a digit: f  3 sorts ahead of f1 3, and that ahead of
// f123.
bool by_name(const FolderState& a, const FolderState& b) { return a.f_name < b.f_name; }

}  // namespace

std::string FolderState::id() const { return StateId{digits}.id(); }

std::optional<std::array<std::int32_t, 3>> digits_of_name(std::string_view name, bool& outside) {
  const std::optional<StateFileName> named = read_state_file_name(name);
  // A coarse F file's name with a * (a digit outside 0..9) is no state's,
  // and is said.
  outside = !named && name.size() <= 4 && is_state_file_name(name) && name.front() == 'f';
  if (!named || named->letter != 'f' || named->state.fine()) return std::nullopt;
  return named->state.digits;
}

bool list_folder(const std::string& folder, FolderListing& listing) {
  DIR* const dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  std::set<std::string> names;
  while (const dirent* e = ::readdir(dir)) names.insert(e->d_name);
  ::closedir(dir);
  for (const std::string& name : names) {
    bool outside = false;
    const std::optional<std::array<std::int32_t, 3>> digits = digits_of_name(name, outside);
    if (outside) listing.outside.push_back(name);
    if (!digits) continue;
    // For f1 3 the rest is 1 3, so u1 3 and w1 3 must be in the set; only names count here, not
    // what the files hold.
    const std::string rest = name.substr(1);
    if (names.count("u" + rest) == 0 || names.count("w" + rest) == 0) continue;
    listing.states.push_back({*digits, name});
  }
  std::sort(listing.states.begin(), listing.states.end(), by_name);
  return true;
}

std::vector<FolderState> states_of(const std::vector<std::array<std::int32_t, 3>>& digits) {
  std::vector<FolderState> states;
  states.reserve(digits.size());
  for (const std::array<std::int32_t, 3>& d : digits) states.push_back({d, StateId{d}.file_name('f')});
  std::sort(states.begin(), states.end(), by_name);
  // A state given twice is run once.
  const auto same = [](const FolderState& a, const FolderState& b) { return a.f_name == b.f_name; };
  // unique drops only neighbours, so the sort has to come first: 0 0 3, 0 0 1, 0 0 3 leave f  1
  // and f  3.
  states.erase(std::unique(states.begin(), states.end(), same), states.end());
  return states;
}

}  // namespace regrid2x::job
