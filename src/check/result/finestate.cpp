/*
 * Sizes the six fine fields, then fills them file by file; sizing comes first, since reading
 * stores into arrays that already exist.
 */
#include "check/result/finestate.h"

#include "io/reader/records.h"

namespace regrid2x::check {

void allocate_fine_state(const Fields& a, FineState& s) {
  for (const StateField f : state_fields) s[f] = FieldArray(fine_field(a, f).ni(), fine_field(a, f).nk());
}

void read_fine_file(std::size_t n, FreeFormReader& in, FineState& s) {
  read_state_file(in, state_files[n], false, [&](StateField f) -> FieldArray& { return s[f]; });
}

}  // namespace regrid2x::check
