#include "io/readcoarse.h"

#include <array>
#include <cstdint>

#include "base/fail.h"
#include "io/freeform.h"
#include "io/openfile.h"

namespace regrid2x {
namespace {

// Bit j marks value j of a record as one that is read and checked but never
// stored: every record starts with x and z, and the W file's fourth value
// follows W.
constexpr std::uint32_t unused_value(int j) { return std::uint32_t{1} << j; }
constexpr std::uint32_t x_and_z = unused_value(0) | unused_value(1);       // 0b11
constexpr std::uint32_t w_file_unused = x_and_z | unused_value(3);         // 0b1011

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
  readfile<6>(INIT_F, x_and_z, 2, cx + 1, 2, cz + 1, [&](int i, int k, const auto& v) {
    TEMP(i, k) = v[2];
    ALPHA(i, k) = v[3];
    PRESS(i, k) = v[4];
    MU(i, k) = v[5];
  });
  readfile<3>(INIT_U, x_and_z, 1, cx + 1, 2, cz + 1, [&](int i, int k, const auto& v) { U(i, k) = v[2]; });
  readfile<4>(INIT_W, w_file_unused, 2, cx + 1, 1, cz + 1, [&](int i, int k, const auto& v) { W(i, k) = v[2]; });
}

}  // namespace regrid2x
