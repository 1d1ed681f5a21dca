#include "check/finestate.h"

#include "base/fail.h"
#include "io/records.h"

namespace regrid2x::check {

FineFiles read_fine_state(const StateNames& fine, FineState& s) {
  constexpr int fx = fine_cells_x, fz = fine_cells_z;
  s.TEMP = FieldArray(fx + 2, fz + 2);
  s.ALPHA = FieldArray(fx + 2, fz + 2);
  s.PRESS = FieldArray(fx + 2, fz + 2);
  s.MU = FieldArray(fx + 2, fz + 2);
  s.U = FieldArray(fx + 1, fz + 2);
  s.W = FieldArray(fx + 2, fz + 1);
  FineFiles files = {openfile(fine.F.filename(), fine_unit, OpenFor::Inspection),
                     openfile(fine.U.filename(), fine_unit, OpenFor::Inspection),
                     openfile(fine.W.filename(), fine_unit, OpenFor::Inspection)};
  read_records<6>(files[0], fine_unit, x_and_z, 2, fx + 1, 2, fz + 1, [&](int i, int k, const auto& v) {
    s.TEMP(i, k) = v[2];
    s.ALPHA(i, k) = v[3];
    s.PRESS(i, k) = v[4];
    s.MU(i, k) = v[5];
  });
  read_records<3>(files[1], fine_unit, x_and_z, 1, fx + 1, 2, fz + 1,
                  [&](int i, int k, const auto& v) { s.U(i, k) = v[2]; });
  read_records<3>(files[2], fine_unit, x_and_z, 2, fx + 1, 1, fz + 1,
                  [&](int i, int k, const auto& v) { s.W(i, k) = v[2]; });
  return files;
}

}  // namespace regrid2x::check
