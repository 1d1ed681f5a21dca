// The files of a state written back, whole or not at all: the names
// refused before anything is read, then the three files written to
// temporaries and put in place together.
#pragma once

#include <array>
#include <string>

#include "fields/fields.h"
#include "report/failure.h"

namespace regrid2x::restart {

// The refusal of a file of the state, and of all: "cannot write NAME:
// REASON; nothing was written" (3).
Failure nothing_written(const std::string& name, const std::string& reason);

// Two of the names that lead to one file, refused as regrid2x refuses two
// names for one file.  Throws the refusal.
void refuse_one_file_for_two_names(const std::array<std::string, 3>& names);

// Without force, a file of the state that exists (a link too, even one
// that leads nowhere) is refused.  Throws the refusal.
void refuse_existing_files(const std::array<std::string, 3>& names, bool force);

// The three files of the state in a (fine or coarse, with the W file's
// value after W in w_extra) at names, written to temporaries and put in
// place whole or not at all; with force over files that exist.  Throws the
// failure, which says which files are new and which as they were.
void write_state(const std::array<std::string, 3>& names, bool fine, bool force, const Fields& a,
                 const FieldArray& w_extra);

}  // namespace regrid2x::restart
