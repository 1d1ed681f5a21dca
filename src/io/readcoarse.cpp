#include "io/readcoarse.h"

#include <cstdint>

#include "base/fail.h"
#include "io/openfile.h"
#include "io/records.h"

namespace regrid2x {
namespace {

// The W file's fourth value follows W.
constexpr std::uint32_t w_file_unused = x_and_z | unused_value(3);  // 0b1011

// One coarse file, opened, read to its last record and closed.
template <std::size_t N, class Store>
void readfile(const NameField& name, OpenFor purpose, std::uint32_t unused, int i_first,
              int i_last, int k_first, int k_last, Store store) {
  OpenFile file = openfile(name.filename(), coarse_unit, purpose);
  read_records<N>(file, coarse_unit, unused, i_first, i_last, k_first, k_last, store);
  // Nothing was written to the file, so a failed close loses nothing.
  (void)closefile(file);
}

}  // namespace

void readcoarse(const NameField& INIT_F, const NameField& INIT_U, const NameField& INIT_W,
                FieldArray& TEMP, FieldArray& ALPHA, FieldArray& PRESS, FieldArray& MU,
                FieldArray& U, FieldArray& W, OpenFor purpose) {
  constexpr int cx = coarse_cells_x, cz = coarse_cells_z;
  readfile<6>(INIT_F, purpose, x_and_z, 2, cx + 1, 2, cz + 1, [&](int i, int k, const auto& v) {
    TEMP(i, k) = v[2];
    ALPHA(i, k) = v[3];
    PRESS(i, k) = v[4];
    MU(i, k) = v[5];
  });
  readfile<3>(INIT_U, purpose, x_and_z, 1, cx + 1, 2, cz + 1,
              [&](int i, int k, const auto& v) { U(i, k) = v[2]; });
  readfile<4>(INIT_W, purpose, w_file_unused, 2, cx + 1, 1, cz + 1,
              [&](int i, int k, const auto& v) { W(i, k) = v[2]; });
}

}  // namespace regrid2x
