// The campaign's own files in the folder it is run from (campaign/files.h
// names them): read whole, and written whole or not at all.
#pragma once

#include <ctime>
#include <string>

namespace regrid2x::campaign {

// The bytes of a kept file; throws a Failure (6) naming it when it is
// missing or cannot be read.  modified, when given, is its modification
// time.
std::string read_kept(const char* name, struct timespec* modified = nullptr);

// Throws a Failure (3) when a kept file may not be written at all: its name
// leads to a state file.
void guard_kept(const char* name);

// Writes a kept file whole; throws a Failure (3) naming it when it cannot
// be.  Returns its modification time.
struct timespec write_kept(const char* name, const std::string& bytes);

}  // namespace regrid2x::campaign
