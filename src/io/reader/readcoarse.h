// Layer io: files (the free-form reader, the coarse and fine readers, the fine text
// and writers, file handles); uses base, fields and numbers.
//
// The coarse readers: the F, U and W files of a saved state into the
// interiors of the coarse fields.
#pragma once

#include <array>

#include "base/namefield.h"
#include "fields/fields.h"
#include "io/files/openfile.h"
#include "io/reader/filesource.h"

namespace regrid2x {

// Reads the F file, then the U file, then the W file, each as the table of
// state files says (fields/statefiles.h): one record per point it holds,
// k running fastest, x and z first (read and dropped), then its fields; W's
// one more value is read and dropped too.  Ends the run on any failure.  A
// run opens the files as inputs; a check that must create nothing opens them
// for inspection.  A file with a tap (F, U, W in that order) is read on to
// its end after its last record, every byte shown to the tap.  With
// W_EXTRA (at W's extents), the W file's value after W is kept there.
void readcoarse(const NameField& INIT_F, const NameField& INIT_U, const NameField& INIT_W, FieldArray& TEMP,
                FieldArray& ALPHA, FieldArray& PRESS, FieldArray& MU, FieldArray& U, FieldArray& W,
                OpenFor purpose = OpenFor::Input, const std::array<ByteTap*, 3>& taps = {},
                FieldArray* W_EXTRA = nullptr);

}  // namespace regrid2x
