#include "io/readcoarse.h"

#include <array>
#include <cstdint>

#include "base/fail.h"
#include "io/freeform.h"
#include "io/openfile.h"

namespace regrid2x {
namespace {

// Calls store(i, k, held) for every record of one file, i from i_first to
// i_last and, within it, k from k_first to k_last.  The holding places start
// at zero for each file and keep their value under a null or a slash; those
// marked in unused (x, z and the like) are read and checked but never
// stored.
template <std::size_t N, class Store>
void readfile(const NameField& name, std::uint32_t unused, int i_first, int i_last, int k_first,
              int k_last, Store store) {
  OpenFile file = openfile(name.filename(), coarse_unit, OpenFor::Input);
  FreeFormReader in(file.fd, coarse_unit, file.file);
  std::array<double, N> held{};
  for (int i = i_first; i <= i_last; ++i) {
    for (int k = k_first; k <= k_last; ++k) {
      in.readrecord(held, unused);
      store(i, k, held);
    }
  }
  // Nothing was written to the file, so a failed close loses nothing.
  (void)closefile(file);
}

}  // namespace

void readcoarse(const NameField& INIT_F, const NameField& INIT_U, const NameField& INIT_W,
                FieldArray& TEMP, FieldArray& ALPHA, FieldArray& PRESS, FieldArray& MU,
                FieldArray& U, FieldArray& W) {
  constexpr int cx = coarse_cells_x, cz = coarse_cells_z;
  // x and z lead each record; the W file's fourth value follows W.
  readfile<6>(INIT_F, 0b000011, 2, cx + 1, 2, cz + 1, [&](int i, int k, const auto& v) {
    TEMP(i, k) = v[2];
    ALPHA(i, k) = v[3];
    PRESS(i, k) = v[4];
    MU(i, k) = v[5];
  });
  readfile<3>(INIT_U, 0b011, 1, cx + 1, 2, cz + 1, [&](int i, int k, const auto& v) { U(i, k) = v[2]; });
  readfile<4>(INIT_W, 0b1011, 2, cx + 1, 1, cz + 1, [&](int i, int k, const auto& v) { W(i, k) = v[2]; });
}

}  // namespace regrid2x
