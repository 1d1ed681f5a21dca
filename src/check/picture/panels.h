// The panels of one field in the picture: the coarse field, the fine field
// and the round trip, and the close-ups of the seam and of the lower-left
// corner.
#pragma once

#include "check/picture/canvas.h"
#include "fields/fields.h"

namespace regrid2x::check {

// The stored values of one field along one axis: indices first..last at
// the given coordinates.
struct StoredAxis {
  const CoordArray* c;
  int first, last;
};

// One field as drawn: its values, and the axes of its stored points on
// either grid.
struct FieldView {
  const char* name;
  const FieldArray& coarse;
  const FieldArray& fine;
  const FieldArray& difference;  // the round trip, on the coarse points
  StoredAxis cx, cz, fx, fz;
};

// The field's rows of the picture, their top edge at top.
void draw_field(Canvas& c, const FieldView& v, int top);

}  // namespace regrid2x::check
