/*
 * Reads one state's three files through the driver's steps with a fingerprint tapping each, so
 * that values and SHA-256 come from the same pass over the bytes.
 */
#include "export/savedstate.h"

#include <vector>

#include "digest/fingerprint.h"

namespace regrid2x::exporter {

std::array<std::string, 3> read_saved_state(const NamedState& state, bool fine, Fields& a, FieldArray& w_extra) {
  std::vector<Fingerprint> prints(3);
  const std::array<ByteTap*, 3> taps = {&prints[0], &prints[1], &prints[2]};
  if (fine) {
    read_fine_state(state.names, a, OpenFor::Inspection, taps);
  } else {
    // Allocated at the first coarse read; later states overwrite it.
    if (w_extra.size() == 0) w_extra = FieldArray(a.W.ni(), a.W.nk());
    read_coarse_state(state.names, a, OpenFor::Inspection, taps, &w_extra);
  }
  return {prints[0].hex(), prints[1].hex(), prints[2].hex()};
}

}  // namespace regrid2x::exporter
