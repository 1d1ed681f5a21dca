/*
 * Names a state's files, reads them into a Fields, computes the fine fields there and writes them
 * out. The reads, the regrid and the write meet only in that Fields, so order matters:
 * regrid_state needs the coarse values read first, and write_fine_state needs its results.
 */
#include "driver/steps.h"

#include "driver/makename.h"
#include "grid/fillbounds.h"
#include "grid/makegrids.h"
#include "io/reader/readcoarse.h"
#include "io/reader/readfine.h"
#include "io/writer/writefine.h"
#include "regrid/interpfields.h"

namespace regrid2x {

StateNames name_state(std::int32_t N1, std::int32_t N2, std::int32_t N3, std::string_view suffix) {
  StateNames names;
  // Separate statements keep the diagnostics of a bad digit in the order F, U, W.
  names.F = makename('f', N1, N2, N3, suffix);
  names.U = makename('u', N1, N2, N3, suffix);
  names.W = makename('w', N1, N2, N3, suffix);
  return names;
}

StateNames name_state(const StateId& state) {
  return name_state(state.digits[0], state.digits[1], state.digits[2], state.fine() ? fine_suffix : "");
}

void read_coarse_state(const StateNames& coarse, Fields& a, OpenFor purpose, const std::array<ByteTap*, 3>& taps,
                       FieldArray* W_EXTRA) {
  readcoarse(coarse.F, coarse.U, coarse.W, a.TEMP, a.ALPHA, a.PRESS, a.MU, a.U, a.W, purpose, taps, W_EXTRA);
}

void read_fine_state(const StateNames& fine, Fields& a, OpenFor purpose, const std::array<ByteTap*, 3>& taps) {
  readfine(fine.F, fine.U, fine.W, a, purpose, taps);
}

void prepare_regrid(Fields& a) {
  makegrids(a.X, a.Z, a.X_U, a.Z_W, a.X2, a.Z2, a.X_U2, a.Z_W2);
  fillbounds(a.TEMP, a.U, a.W, a.ALPHA, a.PRESS, a.MU);
}

void regrid_state(Fields& a) {
  // Must come first: the interpolation reads the coordinates and boundary layer set here.
  prepare_regrid(a);
  interpfields(a);
}

void write_fine_state(const StateNames& fine, const Fields& a) {
  // The fine coordinates come from prepare_regrid, not from any file read.
  writefine(fine.F, fine.U, fine.W, a.X2, a.Z2, a.X_U2, a.Z_W2, a.TEMP2, a.ALPHA2, a.PRESS2, a.MU2, a.U2, a.W2);
}

}  // namespace regrid2x
