#include "drawing/panels.h"

#include <cmath>
#include <string>
#include <vector>

#include "drawing/layout.h"

namespace regrid2x {

using namespace layout;

std::vector<int> all_indices(const StoredAxis& axis) {
  std::vector<int> v;
  for (int i = axis.first; i <= axis.last; ++i) v.push_back(i);
  return v;
}

// Halves round up, so the fine u-points and w-levels, which lie on pixel
// edges, take the pixel after them.
int block_edge(double origin, double c, double pixels_a_unit, int size) {
  return static_cast<int>(std::floor(origin + c * pixels_a_unit - size / 2.0 + 0.5));
}

void draw_main_panel(Canvas& c, int x0, int y0, const FieldArray& f, const StoredAxis& x, const StoredAxis& z,
                     const Scale& scale, const std::string& caption) {
  const int bw = static_cast<int>(std::lround(((*x.c)(x.first + 1) - (*x.c)(x.first)) * unit));
  const int bh = static_cast<int>(std::lround(((*z.c)(z.first + 1) - (*z.c)(z.first)) * unit));
  const int left = block_edge(x0, (*x.c)(x.first), unit, bw);
  const int top = block_edge(y0, 1 - (*z.c)(z.last), unit, bh);
  c.blocks(left, top, f, all_indices(x), all_indices(z), bw, bh, scale);
  c.text(x0, y0 - 7, caption, font_label);
  for (int t = 0; t <= 4; ++t) {
    const double px = x0 + t * unit + 0.5;
    c.line(px, y0 + panel_height + 2, px, y0 + panel_height + 7);
    c.text(px, y0 + panel_height + 20, std::to_string(t), font_label, 0.5);
  }
  c.text(x0 - 8, y0 + panel_height + 5, "0", font_label, 1);
  c.text(x0 - 8, y0 + 5, "1", font_label, 1);
  c.text(x0 - 8, y0 + panel_height / 2.0 + 5, "z", font_label, 1);
  c.text(x0 + panel_width + 14, y0 + panel_height + 20, "x", font_label);
  c.bar(x0 + panel_width + bar_gap, y0, panel_height, scale);
}

void mark_point(Canvas& c, int x0, int y0, double x, double z) {
  const double px = x0 + x * unit, py = y0 + (1 - z) * unit;
  for (const double r : {7.0, 8.0}) {
    c.line(px - r, py, px - 3, py);
    c.line(px + 3, py, px + r, py);
    c.line(px, py - r, px, py - 3);
    c.line(px, py + 3, px, py + r);
  }
}

}  // namespace regrid2x
