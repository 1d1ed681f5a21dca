// The states of a folder, by their coarse files' names: the naming rule of
// regrid2x read backwards.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace regrid2x::job {

// A state: its digits and its coarse F file's name.
struct FolderState {
  std::array<std::int32_t, 3> digits{};
  std::string f_name;
  // NNN, the digits: "103".
  std::string id() const;
};

// The digits that a coarse F file's name gives: f, then the digits'
// characters with their trailing blanks dropped, a blank a 0 (f123 is
// 1 2 3, f1 3 is 1 0 3, f12 is 1 2 0, f is 0 0 0).  None for a name that is
// no state's (one holding a 0, a letter, a trailing blank, more than three
// characters); a name holding a * (a digit outside 0..9) is no state's
// either, and sets outside.
std::optional<std::array<std::int32_t, 3>> digits_of_name(std::string_view name, bool& outside);

// What a folder holds: every state whose three coarse files (f, u and w of
// one name) it lists, in name order, and the names with a *.  False, with
// errno set, when the folder cannot be listed.
struct FolderListing {
  std::vector<FolderState> states;
  std::vector<std::string> outside;  // f*23: names of a digit outside 0..9
};
bool list_folder(const std::string& folder, FolderListing& listing);

// The states of the digits given, as regrid2x names them, in name order,
// each once.
std::vector<FolderState> states_of(const std::vector<std::array<std::int32_t, 3>>& digits);

}  // namespace regrid2x::job
