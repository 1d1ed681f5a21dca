#include "drawing/panels.h"

#include <algorithm>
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
  // With origin 64, 256 pixels a unit and size 1, a cell centre at 0.5/256 gives floor(64.5) = 64,
  // while a point on the pixel edge at 1/256 gives exactly 65.
  return static_cast<int>(std::floor(origin + c * pixels_a_unit - size / 2.0 + 0.5));
}

namespace {

// The blocks of an axis in a main panel: each point a block of its spacing
// in pixels, or where points lie closer than a pixel, one point of each
// pixel's run of them (the first), so that a panel is the domain's size on
// every grid.
struct PanelAxis {
  std::vector<int> indices;
  int block;
};
PanelAxis panel_axis(const StoredAxis& a) {
  const double pixels = ((*a.c)(a.first + 1) - (*a.c)(a.first)) * unit;
  if (pixels >= 1) return {all_indices(a), static_cast<int>(std::lround(pixels))};
  const int step = static_cast<int>(std::lround(1 / pixels));
  PanelAxis p{{}, 1};
  for (int i = a.first; i <= a.last; i += step) p.indices.push_back(i);
  return p;
}

}  // namespace

void draw_main_panel(Canvas& c, int x0, int y0, const FieldArray& f, const StoredAxis& x, const StoredAxis& z,
                     const Scale& scale, const std::string& caption) {
  const PanelAxis columns = panel_axis(x), rows = panel_axis(z);
  const int left = block_edge(x0, (*x.c)(columns.indices.front()), unit, columns.block);
  const int top = block_edge(y0, 1 - (*z.c)(rows.indices.back()), unit, rows.block);
  c.blocks(left, top, f, columns.indices, rows.indices, columns.block, rows.block, scale);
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

void draw_close_up(Canvas& c, int left, int top, const FieldArray& f, const std::vector<int>& cols,
                   const std::vector<int>& rows, int block, const Scale& scale, const std::string& caption,
                   const std::vector<std::string>& below, int join) {
  c.blocks(left, top, f, cols, rows, block, block, scale);
  c.text(left, top - 7, caption, font_label);
  const double middle = left + static_cast<double>(cols.size()) * block / 2.0;
  for (std::size_t n = 0; n < below.size(); ++n) {
    c.text(middle, top + static_cast<double>(rows.size()) * block + 18 + 16 * static_cast<double>(n), below[n],
           font_label, 0.5);
  }
  if (join > 0) {  // where x = 4 meets x = 0
    // The tick is centred on the first pixel after the join: join 8 with blocks of 12 gives left +
    // 96.5.
    const double px = left + join * block + 0.5;
    const double bottom = top + static_cast<double>(rows.size()) * block;
    c.line(px, top - 4, px, top);
    c.line(px, bottom, px, bottom + 4);
  }
}

std::vector<int> indices_around(int n, int first, int last) {
  const int start = std::max(first, std::min(n - close_cells / 2, last - close_cells + 1));
  std::vector<int> v;
  for (int m = start; m <= std::min(last, start + close_cells - 1); ++m) v.push_back(m);
  return v;
}

void outline_block(Canvas& c, int left, int top, const std::vector<int>& cols, const std::vector<int>& rows, int block,
                   int i, int k) {
  const auto column = std::find(cols.begin(), cols.end(), i) - cols.begin();
  const auto row = rows.end() - 1 - std::find(rows.begin(), rows.end(), k);
  const double x = left + static_cast<double>(column) * block - 1, y = top + static_cast<double>(row) * block - 1;
  c.rectangle(x, y, block + 2, block + 2, 1.0, 3);
  c.rectangle(x, y, block + 2, block + 2, 0.1, 1);
}

void mark_point(Canvas& c, int x0, int y0, double x, double z) {
  const double px = x0 + x * unit, py = y0 + (1 - z) * unit;
  // The light rim under the dark arms: white, 4 pixels wide, then two dark
  // lines of one pixel.
  const auto arms = [&](double grey, double width, const std::vector<double>& reach) {
    // Arms start 3 pixels out, so the field's colour at the point stays visible between them.
    for (const double r : reach) {
      c.line(px - r, py, px - 3, py, grey, width);
      c.line(px + 3, py, px + r, py, grey, width);
      c.line(px, py - r, px, py - 3, grey, width);
      c.line(px, py + 3, px, py + r, grey, width);
    }
  };
  arms(1.0, 4, {7.5});
  arms(0.1, 1, {7.0, 8.0});
}

void mark_on_bar(Canvas& c, int x0, int y0, const Scale& scale, double v) {
  const double lo = scale.diverging ? -scale.hi : scale.lo;
  // Written as a negation so that a NaN, which fails both comparisons, is turned away too.
  if (!(v >= lo && v <= scale.hi)) return;
  const double left = x0 + panel_width + bar_gap, y = bar_height_of(y0, panel_height, scale, v);
  c.line(left - 4, y, left + bar_width + 1, y, 1.0, 3);
  c.line(left - 4, y, left + bar_width + 1, y, 0.1, 1);
}

void outline_box(Canvas& c, int x0, int y0, double x_min, double x_max, double z_min, double z_max, double least) {
  const double cx = x0 + (x_min + x_max) / 2 * unit, cy = y0 + (1 - (z_min + z_max) / 2) * unit;
  // Widening keeps the centre: one point with least 8 becomes a box reaching 4 pixels to each
  // side.
  const double w = std::max(least, (x_max - x_min) * unit), h = std::max(least, (z_max - z_min) * unit);
  c.rectangle(cx - w / 2, cy - h / 2, w, h, 1.0, 3);
  c.rectangle(cx - w / 2, cy - h / 2, w, h, 0.1, 1);
}

void draw_title(Canvas& c, const std::string& title, int width) {
  const double room = width - 2.0 * margin;
  // Sizes in whole points, from the title's down to a header's.
  for (int smaller = 0; font_title - smaller >= font_header; ++smaller) {
    const double size = font_title - smaller;
    if (c.text_width(title, size, true) <= room) {
      c.text(margin, 42, title, size, 0, true);
      return;
    }
  }
  // Two lines at the smallest size, broken at the last blank that fits.
  const double size = font_header;
  std::size_t cut = title.size();
  // Steps back from blank to blank until the part before the cut fits. On the first pass cut
  // equals size(), where title[cut] is the terminating null character, so the index is valid.
  while (cut > 0 && (c.text_width(title.substr(0, cut), size, true) > room || title[cut] != ' ')) {
    cut = title.rfind(' ', cut - 1);
    if (cut == std::string::npos) cut = 0;
  }
  if (cut == 0) cut = title.size() / 2;  // no blank: a cut where it falls
  std::string rest = title.substr(title[cut] == ' ' ? cut + 1 : cut);
  while (!rest.empty() && c.text_width(rest, size, true) > room) rest = rest.substr(0, rest.size() - 4) + "...";
  c.text(margin, 28, title.substr(0, cut), size, 0, true);
  c.text(margin, 52, rest, size, 0, true);
}

}  // namespace regrid2x
