// One file of a state read by its path: the step that the coarse and fine
// readers take for each of their three files, and that a caller takes alone
// when it reads the files of a state one at a time (the Python package,
// which reads a file only when its values are asked for).
#pragma once

#include <array>
#include <string_view>

#include "fields/fields.h"
#include "fields/statefiles.h"
#include "io/files/openfile.h"
#include "io/reader/filesource.h"

namespace regrid2x {

// The arrays a state file's fields are read into, in the order of
// StateField; only those of the file's own fields are used.
using StateArrays = std::array<FieldArray*, 6>;

// Reads the state file at path, coarse or fine, as the table of state files
// says (fields/statefiles.h): one record per point it holds, k running
// fastest, x and z read and dropped, then the file's fields into arrays.  A
// coarse W record's value after W is kept in w_extra when it is given, and
// checked and dropped otherwise; the fine files take the fine writer's
// largest text as the largest double.  With a tap the file is read on to
// its end after its last record, every byte shown to the tap.  Ends the run
// on any failure, naming unit 1 (coarse) or 10 (fine) and the file.
void read_state_file_at(std::string_view path, const StateFile& file, bool fine, OpenFor purpose,
                        const StateArrays& arrays, ByteTap* tap, FieldArray* w_extra = nullptr);

// Every byte of the file at path shown to tap, nothing parsed: its
// fingerprint alone.  Opened and failing as read_state_file_at opens it for
// inspection.
void read_file_bytes(std::string_view path, int unit, ByteTap& tap);

}  // namespace regrid2x
