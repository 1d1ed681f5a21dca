// The pieces of a picture's panels that both pictures draw: a main panel
// of a field over the whole domain, and a cross at a point of it.
#pragma once

#include <string>
#include <vector>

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

// The indices first..last of an axis, in order.
std::vector<int> all_indices(const StoredAxis& axis);

// The pixel at which the left edge of a block centred on coordinate c
// falls, from origin, for pixels_a_unit pixels a unit and blocks of size
// pixels.
int block_edge(double origin, double c, double pixels_a_unit, int size);

// A main panel of the values of field at the points of x and z, the domain's
// x = 0, z = 1 corner at (x0, y0), with its caption, axes and colour bar.
void draw_main_panel(Canvas& canvas, int x0, int y0, const FieldArray& field, const StoredAxis& x, const StoredAxis& z,
                     const Scale& scale, const std::string& caption);

// A close-up of the values of field at the given indices, blocks of
// `block` pixels, its top left corner at (left, top), with its caption
// above and the lines below it; a tick above and below marks the column
// after which x = 4 meets x = 0 (join; 0: none).
void draw_close_up(Canvas& canvas, int left, int top, const FieldArray& field, const std::vector<int>& cols,
                   const std::vector<int>& rows, int block, const Scale& scale, const std::string& caption,
                   const std::vector<std::string>& below, int join);

// The indices of a close-up around index n of first..last: sixteen (the
// layout's close_cells), fewer where the axis is shorter, n among them.
std::vector<int> indices_around(int n, int first, int last);

// The outline of the block of point (i, k) in a close-up of blocks of
// `block` pixels at (left, top) over cols and rows (rows drawn top down
// from the last): dark on a light rim, as the cross.
void outline_block(Canvas& canvas, int left, int top, const std::vector<int>& cols, const std::vector<int>& rows,
                   int block, int i, int k);

// A cross around the point (x, z) of the domain in a main panel whose
// x = 0, z = 1 corner is at (x0, y0): dark on a light rim, so that it shows
// on every colour of the maps.
void mark_point(Canvas& canvas, int x0, int y0, double x, double z);

// A mark across the colour bar of a main panel whose x = 0, z = 1 corner is
// at (x0, y0), at the value v of its scale: dark on a light rim, as the
// cross.  Nothing is drawn for a value beyond the scale.
void mark_on_bar(Canvas& canvas, int x0, int y0, const Scale& scale, double v);

// The outline of the box [x_min, x_max] x [z_min, z_max] of the domain in a
// main panel whose x = 0, z = 1 corner is at (x0, y0), at least `least`
// pixels wide and high, so that a box of one point shows: dark on a light
// rim, as the cross.
void outline_box(Canvas& canvas, int x0, int y0, double x_min, double x_max, double z_min, double z_max, double least);

// A picture's title across its top, in bold: at the title's size when it
// fits the width, else smaller, and at the smallest size over two lines
// (the second cut with "..." if it still does not fit).
void draw_title(Canvas& canvas, const std::string& title, int width);

}  // namespace regrid2x
