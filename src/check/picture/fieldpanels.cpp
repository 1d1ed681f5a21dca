#include "check/picture/fieldpanels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "drawing/layout.h"
#include "drawing/scale.h"

namespace regrid2x::check {

using namespace layout;

namespace {

// Indices of an axis whose coordinates lie in [a, b), in order.
std::vector<int> indices_in(const StoredAxis& axis, double a, double b) {
  std::vector<int> v;
  for (int i = axis.first; i <= axis.last; ++i) {
    if ((*axis.c)(i) >= a && (*axis.c)(i) < b) v.push_back(i);
  }
  return v;
}

// Windows of a close-up: the indices of its columns and rows on one grid,
// and the column after which x = 4 meets x = 0 (0: none).
struct Window {
  std::vector<int> cols, rows;
  int join = 0;
};

// The finite values of a field's coarse and fine panels.
FiniteRange panels_range(const FieldView& v) {
  FiniteRange r;
  r.see(v.coarse, all_indices(v.cx), all_indices(v.cz));
  r.see(v.fine, all_indices(v.fx), all_indices(v.fz));
  return r;
}

// The round trip's scale: symmetric at the 99th percentile of its
// magnitudes, so that the interior shows whatever the wall rows hold; the
// few beyond are drawn in the end colours.  The report gives the exact
// largest.
Scale difference_scale(const FieldView& v) {
  return quantile_scale(v.difference, all_indices(v.cx), all_indices(v.cz), 0.99);
}

// Close-ups, 16 coarse cells square: the seam (8 cells left of x = 4
// beside 8 right of x = 0, around z = 1/2) and the corner at x = 0, z = 0,
// coarse beside fine on a scale of their own, so that single cells show.
// A coordinate window [a, b) shifted by an eighth of a coarse cell holds
// the same cells whatever the staggering.  On a grid of fewer than 16
// cells up, the windows hold what there is.

// The window of the seam's or the corner's close-up on one grid.
Window window_of(const FieldView& v, bool seam, bool fine) {
  const StoredAxis& x = fine ? v.fx : v.cx;
  const StoredAxis& z = fine ? v.fz : v.cz;
  const double h = v.grid.spacing(), e = h / 8;
  Window w;
  if (seam) {
    w.cols = indices_in(x, 4 - close_cells / 2.0 * h + e, 4 + e);
    w.join = static_cast<int>(w.cols.size());
    const std::vector<int> after = indices_in(x, e, close_cells / 2.0 * h + e);
    w.cols.insert(w.cols.end(), after.begin(), after.end());
    w.rows = indices_in(z, 0.5 - close_cells / 2.0 * h + e, 0.5 + close_cells / 2.0 * h + e);
  } else {
    w.cols = indices_in(x, -e, close_cells * h - e);
    w.rows = indices_in(z, -e, close_cells * h - e);
  }
  return w;
}

// What a window covers, as the lines below it say: the seam's x on either
// side of x = 4 = 0 and its z, the corner's x and z.
std::vector<std::string> covered_by(const FieldView& v, bool seam) {
  const double h = v.grid.spacing(), half = close_cells / 2.0 * h;
  char x[64], z[64];
  if (!seam) {
    std::snprintf(x, sizeof x, "x, z 0 .. %.3g", close_cells * h);
    return {x};
  }
  std::snprintf(x, sizeof x, "x %.3g .. 4 | 0 .. %.3g", 4 - half, half);
  std::snprintf(z, sizeof z, "z %.3g .. %.3g", 0.5 - half, 0.5 + half);
  return {x, z};
}

// The seam's and the corner's close-ups, coarse beside fine, beside the
// round trip whose panel's top edge is at line_b.
void close_ups(Canvas& c, const FieldView& v, int line_b) {
  const int close_top = line_b + (panel_height - close_size) / 2;
  int left = column2;
  for (const bool seam : {true, false}) {
    const Window windows[2] = {window_of(v, seam, false), window_of(v, seam, true)};
    FiniteRange range;
    range.see(v.coarse, windows[0].cols, windows[0].rows);
    range.see(v.fine, windows[1].cols, windows[1].rows);
    const Scale local = close_up_scale(range, v.signed_values);
    for (const bool fine : {false, true}) {
      const Window& w = windows[fine ? 1 : 0];
      const int block = close_size / static_cast<int>(w.cols.size());
      draw_close_up(c, left, close_top, fine ? v.fine : v.coarse, w.cols, w.rows, block, local,
                    std::string(seam ? "seam, " : "corner, ") + (fine ? "fine" : "coarse"), covered_by(v, seam),
                    w.join);
      left += close_size + close_gap;
    }
    c.bar(left - close_gap + bar_gap, close_top, close_size, local);
    left += bar_gap + bar_width + bar_labels - close_gap;
  }
}

// Where five significant digits, as the fine files hold them, round the
// field's largest finite magnitude: half a unit in its fifth digit.  A round
// trip within it is the text's rounding alone.  None (0) when the field has
// no finite value but 0.
struct Rounding {
  double level = 0;
  std::string text;  // 5e-06
};

Rounding rounding_of(const FieldView& v) {
  FiniteRange r;
  r.see(v.fine, all_indices(v.fx), all_indices(v.fz));
  const double largest = std::max(-r.lo(), r.hi());
  if (!(largest > 0)) return {};
  // The exponent as the text writes it, so that 9.99996 counts as 1.0000E+01.
  char written[32];
  std::snprintf(written, sizeof written, "%.4E", largest);
  const int exponent = std::atoi(std::strchr(written, 'E') + 1);
  char level[32];
  std::snprintf(level, sizeof level, "5e%+03d", exponent - 5);
  return {std::strtod(level, nullptr), level};
}

// The fine divergence cell by coarse cell: in each coarse cell of the axes
// cx and cz, the value of the largest |D| of the fine cells it holds (2i - 2
// and 2i - 1 across, 2k - 2 and 2k - 1 up, within fx and fz), NaN if one
// of them is.
FieldArray largest_in_coarse_cells(const FieldArray& fine, const StoredAxis& cx, const StoredAxis& cz,
                                   const StoredAxis& fx, const StoredAxis& fz, int ni, int nk) {
  FieldArray cells(ni, nk);
  for (const int k : all_indices(cz)) {
    for (const int i : all_indices(cx)) {
      double largest = 0;
      for (const int fk : {2 * k - 2, 2 * k - 1}) {
        for (const int fi : {2 * i - 2, 2 * i - 1}) {
          if (fi < fx.first || fi > fx.last || fk < fz.first || fk > fz.last) continue;
          const double d = fine(fi, fk);
          if (std::isnan(d) || std::isnan(largest)) {
            largest = std::numeric_limits<double>::quiet_NaN();
          } else if (std::fabs(d) > std::fabs(largest)) {
            largest = d;
          }
        }
      }
      cells(i, k) = largest;
    }
  }
  return cells;
}

}  // namespace

void draw_divergence(Canvas& c, const FieldArray& coarse, const FieldArray& fine, const StoredAxis& cx,
                     const StoredAxis& cz, const StoredAxis& fx, const StoredAxis& fz, double before_text, int top) {
  FiniteRange coarse_range, fine_range;
  coarse_range.see(coarse, all_indices(cx), all_indices(cz));
  fine_range.see(fine, all_indices(fx), all_indices(fz));
  char header[200], before[64];
  std::snprintf(header, sizeof header,
                "D, the divergence of (U, W)    max |D| coarse %.5g    fine %.5g    fine before the text %.5g",
                std::max(-coarse_range.lo(), coarse_range.hi()), std::max(-fine_range.lo(), fine_range.hi()),
                before_text);
  std::snprintf(before, sizeof before, "%.5g", before_text);
  c.text(margin, top + 21, header, font_header, 0, true);
  const int line_a = top + header_height + caption_height;
  draw_main_panel(c, column1, line_a, coarse, cx, cz, symmetric_scale(coarse_range),
                  "D coarse, from the coarse U and W (a scale of its own)");
  draw_main_panel(c, column2, line_a, largest_in_coarse_cells(fine, cx, cz, fx, fz, coarse.ni(), coarse.nk()), cx, cz,
                  symmetric_scale(fine_range),
                  std::string("D fine, from the fine files (before their text, max |D| ") + before +
                      "): each coarse cell the largest |D| of its four fine cells, with its sign");
}

void draw_field(Canvas& c, const FieldView& v, int top) {
  const FiniteRange range = panels_range(v);
  const Scale scale = field_scale(range, v.signed_values);
  const Scale diff = difference_scale(v);
  char header[160];
  if (range.any()) {
    std::snprintf(header, sizeof header, "%s    min %.5g    max %.5g", v.name, range.lo(), range.hi());
  } else {
    std::snprintf(header, sizeof header, "%s    no finite value", v.name);
  }
  c.text(margin, top + 21, header, font_header, 0, true);
  const int line_a = top + header_height + caption_height;
  const int line_b = line_a + line_height;
  const std::string name = v.name;
  draw_main_panel(c, column1, line_a, v.coarse, v.cx, v.cz, scale,
                  name + " coarse, " + v.grid.words() + " (from the coarse files)");
  draw_main_panel(c, column2, line_a, v.fine, v.fx, v.fz, scale,
                  name + " fine, " + v.grid.doubled().words() + " (from the fine files" +
                      (v.first_difference ? "; the cross: the first line that differs from a fresh regrid)" : ")"));
  if (v.first_difference) mark_point(c, column2, line_a, (*v.first_difference)[0], (*v.first_difference)[1]);
  const Rounding rounding = rounding_of(v);
  std::string caption =
      name + " round trip: fine averaged onto the coarse points, minus coarse (scale: 99 % of the points";
  if (rounding.level > 0) {
    const bool shown = rounding.level <= diff.hi;
    caption += shown ? "; marks: \u00b1" + rounding.text + ", where five digits round)"
                     : "; five digits round at \u00b1" + rounding.text + ", beyond the bar)";
  } else {
    caption += ")";
  }
  draw_main_panel(c, column1, line_b, v.difference, v.cx, v.cz, diff, caption);
  for (const double sign : {-1.0, 1.0}) mark_on_bar(c, column1, line_b, diff, sign * rounding.level);
  close_ups(c, v, line_b);
}

}  // namespace regrid2x::check
