/*
 * Loads a fine state into the fields of one Fields object, using the same per-file reader as the
 * coarse side but with its fine switch on.
 */
#include "io/reader/readfine.h"

#include "fields/statefiles.h"
#include "io/reader/readfile.h"

namespace regrid2x {

void readfine(const NameField& F, const NameField& U, const NameField& W, Fields& a, OpenFor purpose,
              const std::array<ByteTap*, 3>& taps) {
  const std::array<const NameField*, 3> names = {&F, &U, &W};  // in the order of state_files
  StateArrays arrays{};
  // Each pointer goes to its field's own index, so the order of state_fields doesn't matter.
  for (const StateField f : state_fields) arrays[static_cast<std::size_t>(f)] = &fine_field(a, f);
  for (std::size_t n = 0; n < names.size(); ++n) {
    read_state_file_at(names[n]->filename(), state_files[n], true, purpose, arrays, taps[n]);
  }
}

}  // namespace regrid2x
