#include "io/writefine.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "io/finefile.h"
#include "io/scitext.h"

namespace regrid2x {
namespace {

constexpr std::size_t field_width = 11;

// The texts of a coordinate array, index 1 first: each is written on many
// lines and rendered once.
std::vector<SciText> texts(const CoordArray& c) {
  std::vector<SciText> t(static_cast<std::size_t>(c.size()));
  for (int i = 1; i <= c.size(); ++i) t[static_cast<std::size_t>(i - 1)] = scitext(c(i));
  return t;
}

// Columns rendered together: their values at one z level share a cache
// line and a page, so the fields are read in memory order although the
// lines run over z first.
constexpr int columns_per_pass = 8;

// One file: for i = i_first..i_last and, within it, k = k_first..k_last,
// the line "x z v1 ... vn" of x(i), z(k) and every field at (i, k).  Each
// pass fills the lines of a few columns in place in the file's block.
template <std::size_t N>
void write_file(const NameField& name, const CoordArray& x, const CoordArray& z,
                const FieldArray* const (&fields)[N], int i_first, int i_last, int k_first,
                int k_last) {
  constexpr std::size_t line_length = (2 + N) * (field_width + 1);  // line feed included
  const std::vector<SciText> x_text = texts(x);
  const std::vector<SciText> z_text = texts(z);
  const auto lines_per_column = static_cast<std::size_t>(k_last - k_first + 1);
  static_assert(columns_per_pass * (fine_cells_z + 2) * line_length <= FineFile::block);
  const SciText* const xt = x_text.data();
  FineFile file(name.filename());
  for (int i0 = i_first; i0 <= i_last; i0 += columns_per_pass) {
    const int columns = std::min(columns_per_pass, i_last - i0 + 1);
    const std::size_t pass_length = static_cast<std::size_t>(columns) * lines_per_column * line_length;
    char* const pass = file.room(pass_length);
    for (int k = k_first; k <= k_last; ++k) {
      // Every byte stored into the block could alias a field's bookkeeping,
      // so what the inner loop reads is taken into locals first.
      const double* rows[N];
      for (std::size_t n = 0; n < N; ++n) rows[n] = fields[n]->column(k) + (i0 - 1);
      const char* const zt = z_text[static_cast<std::size_t>(k - 1)].data();
      char* line = pass + static_cast<std::size_t>(k - k_first) * line_length;
      for (int c = 0; c < columns; ++c, line += lines_per_column * line_length) {
        std::memcpy(line, xt[i0 - 1 + c].data(), field_width);
        line[field_width] = ' ';
        std::memcpy(line + field_width + 1, zt, field_width);
        char* at = line + 2 * (field_width + 1);
        for (std::size_t n = 0; n < N; ++n) {
          at[-1] = ' ';
          scitext(rows[n][c], at);
          at += field_width + 1;
        }
        at[-1] = '\n';
      }
    }
    file.advance(pass_length);
  }
  file.close();
}

}  // namespace

void writefine(const NameField& DNAME, const NameField& UNAME, const NameField& WNAME,
               const CoordArray& X2, const CoordArray& Z2, const CoordArray& X_U2,
               const CoordArray& Z_W2, const FieldArray& TEMP2, const FieldArray& ALPHA2,
               const FieldArray& PRESS2, const FieldArray& MU2, const FieldArray& U2,
               const FieldArray& W2) {
  constexpr int fx = fine_cells_x, fz = fine_cells_z;
  const FieldArray* const f_fields[] = {&TEMP2, &ALPHA2, &PRESS2, &MU2};
  const FieldArray* const u_fields[] = {&U2};
  const FieldArray* const w_fields[] = {&W2};
  write_file(DNAME, X2, Z2, f_fields, 2, fx + 1, 2, fz + 1);
  write_file(UNAME, X_U2, Z2, u_fields, 1, fx + 1, 2, fz + 1);
  write_file(WNAME, X2, Z_W2, w_fields, 2, fx + 1, 1, fz + 1);
}

}  // namespace regrid2x
