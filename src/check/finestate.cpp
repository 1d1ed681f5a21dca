/*
 * Gives the fine fields their arrays and fills them from one file's records at a time. The arrays
 * must be allocated before the first read, which writes straight into them.
 */
#include "check/finestate.h"

#include "io/records.h"

namespace regrid2x::check {

void allocate_fine_state(FineState& s) {
  constexpr int fx = fine_cells_x, fz = fine_cells_z;
  // With fx = 1024, TEMP is 1026 wide and the records fill i = 2..1025, so columns 1 and 1026 keep
  // their zeros.
  s.TEMP = FieldArray(fx + 2, fz + 2);
  s.ALPHA = FieldArray(fx + 2, fz + 2);
  s.PRESS = FieldArray(fx + 2, fz + 2);
  s.MU = FieldArray(fx + 2, fz + 2);
  s.U = FieldArray(fx + 1, fz + 2);
  s.W = FieldArray(fx + 2, fz + 1);
}

void read_fine_file(std::size_t n, FreeFormReader& in, FineState& s) {
  constexpr int fx = fine_cells_x, fz = fine_cells_z;
  switch (n) {
    case 0:
      read_records<6>(in, x_and_z, 2, fx + 1, 2, fz + 1, [&](int i, int k, const auto& v) {
        // The fields start at v[2], after x and z.
        s.TEMP(i, k) = v[2];
        s.ALPHA(i, k) = v[3];
        s.PRESS(i, k) = v[4];
        s.MU(i, k) = v[5];
      });
      break;
    case 1:
      read_records<3>(in, x_and_z, 1, fx + 1, 2, fz + 1, [&](int i, int k, const auto& v) { s.U(i, k) = v[2]; });
      break;
    default:
      read_records<3>(in, x_and_z, 2, fx + 1, 1, fz + 1, [&](int i, int k, const auto& v) { s.W(i, k) = v[2]; });
      break;
  }
}

}  // namespace regrid2x::check
