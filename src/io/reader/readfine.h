// The fine readers: the F, U and W files that regrid2x wrote (or that the
// simulation saved at the finer resolution) into the interiors of the fine
// fields, for the companions that read a fine state as it stands.
#pragma once

#include <array>

#include "base/namefield.h"
#include "fields/fields.h"
#include "io/files/openfile.h"
#include "io/reader/filesource.h"

namespace regrid2x {

// Reads the fine F file, then the U file, then the W file, as the coarse
// readers read theirs (fields/statefiles.h: one record per fine point, k
// running fastest, x and z read and dropped, then the file's fields), with
// the fine writer's largest text taken as the largest double.  A file with
// a tap is read on to its end, every byte shown to the tap.  Ends the run on
// any failure, as regrid2x's readers do, naming unit 10 and the file.
void readfine(const NameField& F, const NameField& U, const NameField& W, Fields& a, OpenFor purpose,
              const std::array<ByteTap*, 3>& taps = {});

}  // namespace regrid2x
