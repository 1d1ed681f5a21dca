/*
 * Gathers states either by reading a directory's names back into digits or by naming given digits
 * through makename. Both ways end in a list sorted by the F file's name, so the job's loop need
 * not know which was used.
 */
#include "job/folderstates.h"

#include <dirent.h>

#include <algorithm>
#include <set>

#include "driver/makename.h"

namespace regrid2x::job {
namespace {

bool by_name(const FolderState& a, const FolderState& b) { return a.f_name < b.f_name; }

}  // namespace

std::string FolderState::id() const {
  std::string s;
  // One character a digit holds only for 0..9; run_state takes the id apart by position.
  for (const std::int32_t d : digits) s += static_cast<char>('0' + d);
  return s;
}

std::optional<std::array<std::int32_t, 3>> digits_of_name(std::string_view name, bool& outside) {
  outside = false;
  if (name.empty() || name.front() != 'f' || name.size() > 4) return std::nullopt;
  const std::string_view chars = name.substr(1);
  if (!chars.empty() && chars.back() == ' ') return std::nullopt;  // the naming drops trailing blanks
  // Places the name does not reach stay 0: f12 sets the first two and leaves the third.
  std::array<std::int32_t, 3> digits{};
  for (std::size_t n = 0; n < chars.size(); ++n) {
    const char c = chars[n];
    if (c == '*') {
      outside = true;
      return std::nullopt;
    }
    // A zero is named by a blank, so a written 0 is refused: f103 gives none, f1 3 gives 1 0 3.
    if (c != ' ' && (c < '1' || c > '9')) return std::nullopt;
    digits[n] = c == ' ' ? 0 : c - '0';
  }
  return digits;
}

bool list_folder(const std::string& folder, FolderListing& listing) {
  DIR* const dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  // All names are gathered before any is judged, since readdir may give a u or w file after its f
  // file.
  std::set<std::string> names;
  while (const dirent* e = ::readdir(dir)) names.insert(e->d_name);
  ::closedir(dir);
  for (const std::string& name : names) {
    bool outside = false;
    const std::optional<std::array<std::int32_t, 3>> digits = digits_of_name(name, outside);
    if (outside) listing.outside.push_back(name);
    if (!digits) continue;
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
  for (const auto& [N1, N2, N3] : digits) states.push_back({{N1, N2, N3}, makename('f', N1, N2, N3, "").filename()});
  std::sort(states.begin(), states.end(), by_name);
  // A state given twice is run once.
  const auto same = [](const FolderState& a, const FolderState& b) { return a.f_name == b.f_name; };
  // unique drops only neighbours, so the sort by the same name must come first.
  states.erase(std::unique(states.begin(), states.end(), same), states.end());
  return states;
}

}  // namespace regrid2x::job
