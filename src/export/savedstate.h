// One saved state read as it stands: its files, as regrid2x reads them,
// and their SHA-256.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/stateid.h"
#include "driver/steps.h"
#include "fields/fields.h"

namespace regrid2x::exporter {

// A state to export: its digits and the names they give its files.
struct NamedState {
  std::array<std::int32_t, 3> digits{};
  StateNames names;
  std::array<std::string, 3> files() const { return {names.F.filename(), names.U.filename(), names.W.filename()}; }
};

// A state read: its grid, by the grid rule, and its three files' SHA-256,
// taken as they are read.
struct SavedState {
  GridCells grid;
  std::array<std::string, 3> sha256;
};

// Reads the coarse files of the state (or with fine its fine files) on the
// grid the grid rule takes (asked: --grid) into the arrays of a, made here
// for it: a coarse state into the coarse arrays, with the W file's value
// after W into w_extra; a fine state into the fine arrays and their
// coordinates.  A file that cannot be read ends the run as regrid2x ends
// it; a grid asked or found that the coordinates contradict is refused (2).
SavedState read_saved_state(const NamedState& state, bool fine, const std::optional<GridCells>& asked, Fields& a,
                            FieldArray& w_extra);

}  // namespace regrid2x::exporter
