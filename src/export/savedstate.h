// One saved state read as it stands: its files, as regrid2x reads them,
// and their SHA-256.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "driver/steps.h"
#include "fields/fields.h"

namespace regrid2x::exporter {

// A state to export: its digits and the names they give its files.
struct NamedState {
  std::array<std::int32_t, 3> digits{};
  StateNames names;
  std::array<std::string, 3> files() const { return {names.F.filename(), names.U.filename(), names.W.filename()}; }
};

// Reads the coarse files of the state (or with fine its fine files) into
// the allocated arrays of a, and for a coarse state the W file's value after
// W into w_extra (at W's extents); returns the three files' SHA-256, taken
// as they are read.  A file that cannot be read ends the run as regrid2x
// ends it.
std::array<std::string, 3> read_saved_state(const NamedState& state, bool fine, Fields& a, FieldArray& w_extra);

}  // namespace regrid2x::exporter
