// Whether the fine files are exactly what regrid2x writes for the coarse
// state: each rendered afresh and compared with the file, byte for byte.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "check/finestate.h"
#include "driver/steps.h"
#include "fields/fields.h"
#include "io/comparefine.h"

namespace regrid2x::check {

struct FileVerdict {
  std::string name;                           // as the folder lists it
  std::optional<LineDifference> difference;   // none: identical
};

// a holds the fine fields of a fresh regrid; files are the fine files, open.
std::array<FileVerdict, 3> compare_fine_state(const StateNames& fine, const FineFiles& files,
                                              const Fields& a);

}  // namespace regrid2x::check
