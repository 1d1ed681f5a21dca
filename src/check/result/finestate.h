// The fine state as the fine files hold it: the values the simulation will
// read when it goes on from them.
#pragma once

#include <array>
#include <cstddef>

#include "fields/fields.h"
#include "fields/statefiles.h"
#include "io/reader/freeform.h"

namespace regrid2x::check {

// The six fine fields at the extents of the run's fine arrays; what the
// fine files do not hold (boundary columns and rows) stays +0.0.
class FineState {
 public:
  FieldArray& operator[](StateField field) { return fields_[static_cast<std::size_t>(field)]; }
  const FieldArray& operator[](StateField field) const { return fields_[static_cast<std::size_t>(field)]; }

 private:
  std::array<FieldArray, state_fields.size()> fields_;
};

// The arrays of s at the extents of a's fine fields, every value +0.0.
void allocate_fine_state(const Fields& a, FineState& s);

// Every record of fine file n of the state files from in into s, as the
// table of state files says.  Ends the run as regrid2x does for the same
// fault in a coarse file.
void read_fine_file(std::size_t n, FreeFormReader& in, FineState& s);

}  // namespace regrid2x::check
