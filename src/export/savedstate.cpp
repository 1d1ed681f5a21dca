#include "export/savedstate.h"

#include <utility>
#include <vector>

#include "digest/fingerprint.h"
#include "rung/readstate.h"

namespace regrid2x::exporter {

SavedState read_saved_state(const NamedState& state, bool fine, const std::optional<GridCells>& asked, Fields& a,
                            FieldArray& w_extra) {
  std::vector<Fingerprint> prints(3);
  StateReading how{.fine_names = fine, .asked = asked, .purpose = OpenFor::Inspection};
  how.w_extra = fine ? nullptr : &w_extra;
  how.fine_arrays = false;
  how.taps = {&prints[0], &prints[1], &prints[2]};
  const GridTaken taken = read_state_files(state.files(), how, a);
  if (fine) {
    // The files' grid is the fine one of half its resolution: the values
    // and coordinates read move to its fine arrays.
    a.TEMP2 = std::move(a.TEMP);
    a.ALPHA2 = std::move(a.ALPHA);
    a.PRESS2 = std::move(a.PRESS);
    a.MU2 = std::move(a.MU);
    a.U2 = std::move(a.U);
    a.W2 = std::move(a.W);
    a.X2 = std::move(a.X);
    a.Z2 = std::move(a.Z);
    a.X_U2 = std::move(a.X_U);
    a.Z_W2 = std::move(a.Z_W);
  }
  return {taken.grid, {prints[0].hex(), prints[1].hex(), prints[2].hex()}};
}

}  // namespace regrid2x::exporter
