// The check's panels of one field: the coarse field, the fine field and the
// round trip, and the close-ups of the seam and of the lower-left corner;
// and the divergence's row.
#pragma once

#include <array>
#include <optional>

#include "base/stateid.h"
#include "drawing/canvas.h"
#include "drawing/panels.h"
#include "fields/fields.h"

namespace regrid2x::check {

// One field as drawn: its values, and the axes of its stored points on
// either grid.
struct FieldView {
  const char* name;
  GridCells grid;  // the coarse one
  const FieldArray& coarse;
  const FieldArray& fine;
  const FieldArray& difference;  // the round trip, on the coarse points
  StoredAxis cx, cz, fx, fz;
  bool signed_values;  // a velocity: drawn on a diverging map centred on 0
  // Where the fine file first differs from a fresh regrid, when it does at
  // one of its points: marked on the fine panel.
  std::optional<std::array<double, 2>> first_difference;
};

// The field's rows of the picture, their top edge at top.
void draw_field(Canvas& canvas, const FieldView& view, int top);

// The divergence's row: coarse beside fine, each on a diverging scale of
// its own, its top edge at top; the cells' centres on the axes given.  The
// fine divergence is drawn cell by coarse cell, each the largest |D| of its
// four fine cells with its sign, so that its sign reads where it changes
// from row to row.  before_text is the largest |D| of the fresh regrid's
// fine velocities before their text, which the row's header and caption
// give beside the files'.
void draw_divergence(Canvas& canvas, const FieldArray& coarse, const FieldArray& fine, const StoredAxis& cx,
                     const StoredAxis& cz, const StoredAxis& fx, const StoredAxis& fz, double before_text, int top);

}  // namespace regrid2x::check
