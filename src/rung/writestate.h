// Layer rung: a state on any grid of the family, as the companions read
// and write it; uses base, fields, numbers, io, grid, report and output.
//
// The files of a state written, whole or not at all: the names refused
// before anything is read, then the three files written to temporaries and
// put in place together.
#pragma once

#include <array>
#include <string>

#include "fields/fields.h"
#include "report/failure.h"

namespace regrid2x {

// A file of the state exists, without --force, or was made while the state
// was read: the status of every companion that writes a state's files.
inline constexpr int exists_status = 5;

// The refusal of a file of the state, and of all: "cannot write NAME:
// REASON; nothing was written" (3).
Failure nothing_written(const std::string& name, const std::string& reason);

// Two of the names that lead to one file, refused as regrid2x refuses two
// names for one file.  Throws the refusal.
void refuse_one_file_for_two_names(const std::array<std::string, 3>& names);

// Before anything is read: a file to be written that is a file read (it
// is one of read under another name), two names of one file, and (without
// force) a file that exists, each refused.  Throws the refusal.
void refuse_outputs(const std::array<std::string, 3>& read, const std::array<std::string, 3>& written, bool force);

// Without force, a file of the state that exists (a link too, even one
// that leads nowhere) is refused.  Throws the refusal.
void refuse_existing_files(const std::array<std::string, 3>& names, bool force);

// The text a state's files are written in: the coarse files of a's coarse
// fields, each value the shortest text that reads back as it (with the W
// file's value after W); the fine files of its fine fields as regrid2x
// writes them; or the fine files with each value in the shortest text.
enum class StateText { coarse, fine, fine_exact };

// The three files of the state in a at names, in the text asked, written to
// temporaries and put in place whole or not at all; with force over files
// that exist.  Throws the failure, which says which files are new and which
// as they were.
// threads renders regrid2x's fine text on that many threads at once.
void write_state(const std::array<std::string, 3>& names, StateText text, bool force, const Fields& a,
                 const FieldArray& w_extra, int threads = 1);
// The same, fine == true the fine text, as restart writes it.
inline void write_state(const std::array<std::string, 3>& names, bool fine, bool force, const Fields& a,
                        const FieldArray& w_extra) {
  write_state(names, fine ? StateText::fine : StateText::coarse, force, a, w_extra);
}

}  // namespace regrid2x
