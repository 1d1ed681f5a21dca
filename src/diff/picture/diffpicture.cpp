/*
 * Draws the comparison as a column of bands: a full one, with main panels and close-ups, for a
 * field with differing points, and a single line for a field without. draw_and_write goes over the
 * panels twice, first to add up the height the canvas needs, then to draw, and same_values decides
 * the kind of band both times. close_ups fills the space beside the A - B panel. The data comes
 * from the DiffResult, which must have been made with its fields asked for, and fonts reach the
 * drawing through draw_with_fonts.
 */
#include "diff/picture/diffpicture.h"

#include <cairo.h>

#include <algorithm>
#include <cassert>
#include <string>
#include <vector>

#include "base/shellword.h"
#include "drawing/canvas.h"
#include "drawing/fonts.h"
#include "drawing/layout.h"
#include "drawing/panels.h"
#include "drawing/pngfile.h"
#include "drawing/scale.h"
#include "fields/fields.h"
#include "output/outputfile.h"

namespace regrid2x::diff {
namespace {

using namespace layout;

// Close-ups of A, B and A - B, 16 x 16 points around the largest |A - B|
// (its point outlined), A and B on a scale of their own, A - B on its own,
// beside the A - B panel whose top edge is at line_b.
void close_ups(Canvas& c, const FieldPanels& panels, const ColumnDiff& d, const StoredAxis& x, const StoredAxis& z,
               bool velocity, int line_b) {
  const int top = line_b + (panel_height - close_size) / 2;
  // A point with a NaN on one side counts as differing but has no |A - B|, so max_abs can be unset
  // although points differ. Without its i and k there is no centre for the window.
  if (!d.max_abs.any) {
    c.text(column2, top,
           d.differing == 0 ? "A and B hold the same values: nothing to close in on"
                            : "the points that differ hold a NaN: no largest |A - B| to close in on",
           font_label);
    return;
  }
  // One set of indices serves all three close-ups, so a block in the same place is the same grid
  // point in each.
  const std::vector<int> cols = indices_around(d.max_abs.i, x.first, x.last),
                         rows = indices_around(d.max_abs.k, z.first, z.last);
  const int block = close_size / close_cells;
  char i_range[64], x_range[64], z_range[64];
  std::snprintf(i_range, sizeof i_range, "i %d .. %d, k %d .. %d", cols.front(), cols.back(), rows.front(),
                rows.back());
  std::snprintf(x_range, sizeof x_range, "x %.4g .. %.4g", (*x.c)(cols.front()), (*x.c)(cols.back()));
  std::snprintf(z_range, sizeof z_range, "z %.4g .. %.4g", (*z.c)(rows.front()), (*z.c)(rows.back()));
  const std::vector<std::string> below{i_range, x_range, z_range};
  FiniteRange values, differences;
  // The ranges take in the window's points alone, so a small difference is not flattened by large
  // values elsewhere in the field. A and B go into one range to stay comparable by colour.
  values.see(panels.a, cols, rows);
  values.see(panels.b, cols, rows);
  differences.see(panels.difference, cols, rows);
  const Scale local = close_up_scale(values, velocity);
  // left moves from left to right: A, B, the bar they share, then A - B. It has to rest on the A -
  // B close-up when the outline and the last bar are drawn, as both are placed from it.
  int left = column2;
  draw_close_up(c, left, top, panels.a, cols, rows, block, local, "A near the cross", below, 0);
  left += close_size + close_gap;
  draw_close_up(c, left, top, panels.b, cols, rows, block, local, "B near the cross", below, 0);
  left += close_size + bar_gap;
  c.bar(left, top, close_size, local);
  left += bar_width + bar_labels;
  const Scale local_differences = symmetric_scale(differences);
  draw_close_up(c, left, top, panels.difference, cols, rows, block, local_differences, "A - B near the cross", below,
                0);
  // The largest difference's point, outlined.
  outline_block(c, left, top, cols, rows, block, d.max_abs.i, d.max_abs.k);
  c.bar(left + close_size + bar_gap, top, close_size, local_differences);
}

// A field whose values A and B hold alike takes one line, not two rows of
// empty panels.
constexpr int same_values_height = header_height + 8;

// Equal in value, not in bits: -0 against +0, or a NaN against a NaN, leaves differing at 0.
bool same_values(const ColumnDiff& d) { return d.differing == 0; }

Outcome draw_and_write(const std::string& path, const DiffResult& r, const PictureFonts& fonts) {
  // The check's layout without its divergence row: no empty band below.
  int height = title_height + margin;
  for (const FieldPanels& panels : r.panels) {
    // This sum must match the steps top takes below, or the last bands would run off the canvas or
    // leave a gap. With one of three fields alike it is the title, the margin, two full bands and
    // one short one.
    if (panels.field) height += same_values(r.columns[panels.column]) ? same_values_height : field_height;
  }
  Canvas c(fonts, image_width, height);
  draw_title(c, "regrid2x-diff: " + diff_verdict_line(r, true), image_width);
  int top = title_height;
  for (const FieldPanels& panels : r.panels) {
    if (!panels.field) continue;  // W_EXTRA, for the NetCDF file alone
    const ColumnDiff& d = r.columns[panels.column];
    if (same_values(d)) {
      // A single -0 against +0 gives not_identical 1 and differing 0, which is when the remark in
      // brackets appears.
      c.text(margin, top + 21,
             std::string(name_of(*panels.field)) + ": A and B hold the same values" +
                 (d.not_identical > 0 ? " (not all bit for bit: -0 against +0, or NaNs of other bits)" : ""),
             font_header, 0, true);
      top += same_values_height;
      continue;
    }
    const StateFile& file = file_of(*panels.field);
    const HeldPoints p = file.points(r.cells);
    // The axis keeps a pointer to coordinates reached through r.grid, so the result must stay
    // alive while the panels are drawn.
    const StoredAxis x{&x_coordinates(*r.grid, file.staggering, r.fine), p.i_first(), p.i_last()};
    const StoredAxis z{&z_coordinates(*r.grid, file.staggering, r.fine), p.k_first(), p.k_last()};
    const std::string name = name_of(*panels.field);
    char header[200];
    std::snprintf(header, sizeof header, "%s    %zu of %zu points differ    max |A - B| %.5g", name.c_str(),
                  d.differing, d.points, d.max_abs.any ? d.max_abs.value : 0.0);
    c.text(margin, top + 21, header, font_header, 0, true);
    const int line_a = top + header_height + caption_height;
    const int line_b = line_a + line_height;
    draw_main_panel(c, column1, line_a, panels.a, x, z, panels.values, name + " of A, " + shell_word(r.a));
    draw_main_panel(c, column2, line_a, panels.b, x, z, panels.values, name + " of B, " + shell_word(r.b));
    draw_main_panel(c, column1, line_b, panels.difference, x, z, panels.differences,
                    name + ", A - B (the cross: the largest |A - B|; the box: every point beyond the tolerances)");
    if (d.box.points > 0) {
      // Out to the edges of the box's outer cells.
      const double half_x = ((*x.c)(x.first + 1) - (*x.c)(x.first)) / 2,
                   half_z = ((*z.c)(z.first + 1) - (*z.c)(z.first)) / 2;
      // The box's limits are cell centres, so half a spacing, taken from the first two held
      // points, is added on each side. With x at 0, 0.5, 1 and so on, a box from 1 to 2 is drawn
      // from 0.75 to 2.25, and a box of one point still has the width of a cell.
      outline_box(c, column1, line_b, d.box.x_min - half_x, d.box.x_max + half_x, d.box.z_min - half_z,
                  d.box.z_max + half_z, 9);
    }
    // Drawn after the panel and the box, so the cross lies on top of both.
    if (d.max_abs.any) mark_point(c, column1, line_b, d.max_abs.x, d.max_abs.z);
    // U and W count as velocities here just as in panels_of, which keeps the close-ups' kind of
    // scale in line with the main panels'.
    close_ups(c, panels, d, x, z, *panels.field == StateField::U || *panels.field == StateField::W, line_b);
    top += field_height;
  }
  return write_canvas(c, path, image_width, height);
}

}  // namespace

Outcome draw_diff_picture(const std::string& path, const DiffResult& r) {
  // compare_states leaves the grid null and the panels empty unless its fields_asked is true. The
  // size is a lower bound because a coarse comparison on one grid adds a panel without a field,
  // for the value after W.
  assert(r.grid != nullptr && r.panels.size() >= state_fields.size());  // compared with the fields asked
  return draw_with_fonts([&](const PictureFonts& fonts) { return draw_and_write(path, r, fonts); });
}

}  // namespace regrid2x::diff
