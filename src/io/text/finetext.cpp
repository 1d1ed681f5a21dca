#include "io/text/finetext.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "fields/statefiles.h"
#include "numbers/scitext.h"

namespace regrid2x {
namespace {

constexpr std::size_t field_width = 11;

// The texts of a coordinate array, index 1 first: each is written on many
// lines and rendered once.
std::vector<CoordinateText> texts(const CoordArray& c) {
  std::vector<CoordinateText> t(static_cast<std::size_t>(c.size()));
  for (int i = 1; i <= c.size(); ++i) {
    char* const text = t[static_cast<std::size_t>(i - 1)].text;
    scitext(c(i), text);
    std::memset(text + field_width, ' ', sizeof t[0].text - field_width);
  }
  return t;
}

// Columns rendered together: their values at one z level share a cache
// line and a page, so the fields are read in memory order although the
// lines run over z first.  Fewer on a grid whose eight columns' lines
// would not fit in one block of the sink (from 512 fine levels up).
constexpr int columns_per_pass = 8;
int columns_in_a_pass(std::size_t column_length) {
  return static_cast<int>(std::clamp<std::size_t>(TextSink::block / column_length, 1, columns_per_pass));
}
constexpr int prefetch_levels = 8;

}  // namespace

FineTextPasses::FineTextPasses(const FineLayout& layout)
    : layout_(layout), x_text_(texts(*layout.x)), z_text_(texts(*layout.z)), next_i_(layout.i_first) {}

bool FineTextPasses::render_next(TextSink& sink) {
  if (next_i_ > layout_.i_last) return false;
  if (layout_.nfields == 4) {
    render_pass<4>(sink);
  } else {
    render_pass<1>(sink);
  }
  next_i_ += columns_in_a_pass(lines_per_column() * layout_.line_length());
  return true;
}

// Each pass fills the lines of a few columns in place in the sink's room.
template <std::size_t N>
void FineTextPasses::render_pass(TextSink& sink) {
  const FineLayout& l = layout_;
  constexpr std::size_t line_length = (2 + N) * (field_width + 1);  // line feed included
  const std::size_t lines_per_column = this->lines_per_column();
  const int per_pass = columns_in_a_pass(lines_per_column * line_length);
  const CoordinateText* const xt = x_text_.data();
  const CoordinateText* const z_text = z_text_.data();
  const int i0 = next_i_;
  const int columns = std::min(per_pass, l.i_last - i0 + 1);
  const std::size_t pass_length = static_cast<std::size_t>(columns) * lines_per_column * line_length;
  char* const pass = sink.room(pass_length);
  // Each field's column k of this pass lies a fixed stride after its
  // column k - 1.  The columns of one pass are a whole stride apart, which
  // the processor does not foresee: each field's values eight levels on
  // are asked for ahead of their turn, both cache lines they may span.
  // Every byte stored into the block could alias a field's bookkeeping,
  // so what the inner loop reads is kept in locals.
  const double* rows[N];
  std::size_t stride[N];
  for (std::size_t n = 0; n < N; ++n) {
    rows[n] = l.fields[n]->level(l.k_first) + (i0 - 1);
    stride[n] = static_cast<std::size_t>(l.fields[n]->ni());
  }
  for (int k = l.k_first; k <= l.k_last; ++k) {
    if (k + prefetch_levels <= l.k_last) {
      for (std::size_t n = 0; n < N; ++n) {
        const double* const ahead = rows[n] + static_cast<std::size_t>(prefetch_levels) * stride[n];
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + per_pass - 1);
      }
    }
    const char* const zt = z_text[k - 1].text;
    char* line = pass + static_cast<std::size_t>(k - l.k_first) * line_length;
    for (int c = 0; c < columns; ++c, line += lines_per_column * line_length) {
      // x and a blank, then z and a blank over x's spare bytes; the
      // first value then covers z's.
      std::memcpy(line, xt[i0 - 1 + c].text, sizeof(CoordinateText));
      std::memcpy(line + field_width + 1, zt, sizeof(CoordinateText));
      char* at = line + 2 * (field_width + 1);
      // Unrolled, so that each field's branches in scitext are branches
      // of their own, foreseen from that field's column alone.
#pragma GCC unroll 4
      for (std::size_t n = 0; n < N; ++n) {
        if (n > 0) at[-1] = ' ';
        scitext(rows[n][c], at);
        at += field_width + 1;
      }
      at[-1] = '\n';
    }
    for (std::size_t n = 0; n < N; ++n) rows[n] += stride[n];
  }
  sink.advance(pass_length);
}

std::size_t FineLayout::line_length() const { return static_cast<std::size_t>(2 + nfields) * (field_width + 1); }

std::array<FineLayout, 3> fine_layouts(const CoordArray& X2, const CoordArray& Z2, const CoordArray& X_U2,
                                       const CoordArray& Z_W2, const FieldArray& TEMP2, const FieldArray& ALPHA2,
                                       const FieldArray& PRESS2, const FieldArray& MU2, const FieldArray& U2,
                                       const FieldArray& W2) {
  const FieldArray* const arrays[] = {&TEMP2, &ALPHA2, &PRESS2, &MU2, &U2, &W2};  // in the order of StateField
  std::array<FineLayout, 3> layouts{};
  for (std::size_t n = 0; n < state_files.size(); ++n) {
    const StateFile& file = state_files[n];
    const HeldPoints points = file.points(cells_of(TEMP2, Staggering::Centre));
    FineLayout& l = layouts[n];
    // u-points lie on the x faces, w-points on the z faces, the rest at the
    // cell centres.
    l.x = file.staggering == Staggering::U ? &X_U2 : &X2;
    l.z = file.staggering == Staggering::W ? &Z_W2 : &Z2;
    l.nfields = file.nfields;
    for (int m = 0; m < file.nfields; ++m) {
      l.fields[static_cast<std::size_t>(m)] =
          arrays[static_cast<std::size_t>(file.fields[static_cast<std::size_t>(m)])];
    }
    l.i_first = points.i_first();
    l.i_last = points.i_last();
    l.k_first = points.k_first();
    l.k_last = points.k_last();
  }
  return layouts;
}

void render_fine(const FineLayout& layout, TextSink& sink) {
  FineTextPasses passes(layout);
  while (passes.render_next(sink)) {
  }
}

}  // namespace regrid2x
