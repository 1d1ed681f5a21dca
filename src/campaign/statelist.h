// The campaign's states: every state that regrid2x-job takes in the
// folders given and in every folder below them, as the job itself lists
// them, and the two forms of the list that the campaign keeps.
#pragma once

#include <string>
#include <vector>

namespace regrid2x::campaign {

// A state of the list: its folder, as the campaign names it, and its digits.
struct ListedState {
  std::string folder;
  std::string digits;  // NNN: "103"
  // The job's answer, FOLDER/NNN.check.json.
  std::string answer() const;
};

// The folders given and every folder below them, each folder before those
// below it, a folder's own in the order of their names' bytes.  A folder
// given that is a symbolic link is followed; one below is not.  Throws a
// Failure (6) naming a folder that is missing or cannot be read.
std::vector<std::string> folders_below(const std::vector<std::string>& folders);

// The states that the regrid2x-job at job lists in each of the folders, in
// their order.  Throws a Failure when the job cannot list them.
std::vector<ListedState> states_listed(const std::string& job, const std::vector<std::string>& folders);

// The list as the campaign keeps it and GNU parallel reads it: four fields
// a state, each ended by a NUL.
std::string nul_list(const std::vector<ListedState>& states);
// The states of such a list; throws a Failure (6) naming `name` when the
// bytes are no list.
std::vector<ListedState> states_of_list(const std::string& bytes, const char* name);

// The list as the Slurm script reads it: "NNN FOLDER" a line.  Throws a
// Failure (5) naming a folder whose name holds a line feed or ends in a
// carriage return, which no line can hold.
std::string lines_list(const std::vector<ListedState>& states);

}  // namespace regrid2x::campaign
