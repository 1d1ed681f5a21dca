// The panels of one field in the picture: the coarse field, the fine field
// and the round trip, and the close-ups of the seam and of the lower-left
// corner.
#pragma once

#include <string>

#include "drawing/canvas.h"
#include "drawing/scale.h"
#include "fields/fields.h"

namespace regrid2x {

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
  bool signed_values;  // a velocity: drawn on a diverging map centred on 0
};

// The field's rows of the picture, their top edge at top.
void draw_field(Canvas& c, const FieldView& v, int top);

// A main panel of the values of f at the points of x and z, the domain's
// x = 0, z = 1 corner at (x0, y0), with its caption, axes and colour bar.
void draw_main_panel(Canvas& c, int x0, int y0, const FieldArray& f, const StoredAxis& x, const StoredAxis& z,
                     const Scale& scale, const std::string& caption);

// The divergence's row: coarse beside fine, each on a diverging scale of
// its own, its top edge at top; the cells' centres on the axes given.
void draw_divergence(Canvas& c, const FieldArray& coarse, const FieldArray& fine, const StoredAxis& cx,
                     const StoredAxis& cz, const StoredAxis& fx, const StoredAxis& fz, int top);

// A cross around the point (x, z) of the domain in a main panel whose
// x = 0, z = 1 corner is at (x0, y0).
void mark_point(Canvas& c, int x0, int y0, double x, double z);

}  // namespace regrid2x
