// Layer io: files (the free-form reader, the coarse readers, the fine text
// and writers, file handles); uses base, fields and numbers.
//
// The coarse readers: the F, U and W files of a saved state into the
// interiors of the coarse fields.
#pragma once

#include "base/namefield.h"
#include "fields/fields.h"
#include "io/openfile.h"

namespace regrid2x {

// Reads the F file (x, z, TEMP, ALPHA, PRESS, MU for i = 2..513,
// k = 2..129), then the U file (x, z, U for i = 1..513, k = 2..129), then
// the W file (x, z, W and one more value for i = 2..513, k = 1..129), one
// record per point with k running fastest.  Positions in the files are read
// and dropped.  Ends the run on any failure.  A run opens the files as
// inputs; a check that must create nothing opens them for inspection.
void readcoarse(const NameField& INIT_F, const NameField& INIT_U, const NameField& INIT_W,
                FieldArray& TEMP, FieldArray& ALPHA, FieldArray& PRESS, FieldArray& MU,
                FieldArray& U, FieldArray& W, OpenFor purpose = OpenFor::Input);

}  // namespace regrid2x
