/*
 * Fills the coarse fields from three files, walking names, table entries and taps in step by one
 * index. Each file is opened, parsed and closed before the next is opened.
 */
#include "io/reader/readcoarse.h"

#include "fields/statefiles.h"
#include "io/reader/readfile.h"

namespace regrid2x {

void readcoarse(const NameField& INIT_F, const NameField& INIT_U, const NameField& INIT_W, FieldArray& TEMP,
                FieldArray& ALPHA, FieldArray& PRESS, FieldArray& MU, FieldArray& U, FieldArray& W, OpenFor purpose,
                const std::array<ByteTap*, 3>& taps, FieldArray* W_EXTRA) {
  const std::array<const NameField*, 3> names = {&INIT_F, &INIT_U, &INIT_W};  // in the order of state_files
  // Looked up by StateField's numeric value, so this order has to match that enum.
  const StateArrays arrays = {&TEMP, &ALPHA, &PRESS, &MU, &U, &W};
  for (std::size_t n = 0; n < names.size(); ++n) {
    read_state_file_at(names[n]->filename(), state_files[n], false, purpose, arrays, taps[n], W_EXTRA);
  }
}

}  // namespace regrid2x
