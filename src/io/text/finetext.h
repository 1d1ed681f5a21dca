// The text of the three fine files, rendered into any sink.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "fields/fields.h"
#include "io/files/streams.h"

namespace regrid2x {

// One fine file: for i = i_first..i_last and, within it, k = k_first..k_last,
// the line "x z v1 ... vn" of x(i), z(k) and every field at (i, k), each
// value in scientific text, one blank between values, a line feed at the end.
struct FineLayout {
  const CoordArray* x;
  const CoordArray* z;
  std::array<const FieldArray*, 4> fields;
  int nfields;
  int i_first, i_last, k_first, k_last;

  std::size_t lines() const {
    return static_cast<std::size_t>(i_last - i_first + 1) * static_cast<std::size_t>(k_last - k_first + 1);
  }
  std::size_t line_length() const;  // line feed included
};

// The fine F, U and W files, in the order they are written, each as the
// table of state files says: the coordinates of its staggering (X2 or X_U2,
// Z2 or Z_W2), its fields, its points.
std::array<FineLayout, 3> fine_layouts(const CoordArray& X2, const CoordArray& Z2, const CoordArray& X_U2,
                                       const CoordArray& Z_W2, const FieldArray& TEMP2, const FieldArray& ALPHA2,
                                       const FieldArray& PRESS2, const FieldArray& MU2, const FieldArray& U2,
                                       const FieldArray& W2);

// The text of a coordinate and the blank after it, in sixteen bytes of
// which the last four are spare: each line takes it with one copy, and what
// follows on the line then overwrites the spare bytes.
struct CoordinateText {
  alignas(16) char text[16];
};

// The lines of one fine file, a pass of a few whole columns at a time: for
// a reader of the text that takes it at its own pace.
class FineTextPasses {
 public:
  // layout and its arrays outlive the passes.
  explicit FineTextPasses(const FineLayout& layout);
  // The next pass, whole lines of at most TextSink::block bytes in all,
  // into sink; false, and nothing rendered, after the last.
  bool render_next(TextSink& sink);

 private:
  template <std::size_t N>
  void render_pass(TextSink& sink);
  std::size_t lines_per_column() const {
    return static_cast<std::size_t>(layout_.k_last) - static_cast<std::size_t>(layout_.k_first) + 1;
  }

  const FineLayout& layout_;
  std::vector<CoordinateText> x_text_, z_text_;  // index 1 first
  int next_i_;                                   // the first column of the next pass
};

// Every line of the file, in order, into sink.
void render_fine(const FineLayout& layout, TextSink& sink);

}  // namespace regrid2x
