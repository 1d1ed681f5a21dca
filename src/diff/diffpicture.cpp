/*
 * Lays a comparison out as one tall picture, a band of fixed height per field, and writes it as a
 * file. draw_diff_picture loads the fonts first, then draw_and_write sizes the canvas, walks the
 * panels from top to bottom and hands the canvas to write_canvas. The numbers in the headers come
 * from the column entry that a panel's index names, so panels and columns must belong to the same
 * result.
 */
#include "diff/diffpicture.h"

#include <cairo.h>

#include <cassert>
#include <cerrno>
#include <cstring>
#include <new>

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

Outcome draw_and_write(const std::string& path, const DiffResult& r, const PictureFonts& fonts) {
  // The check's layout without its divergence row: no empty band below.
  const int height = title_height + static_cast<int>(state_fields.size()) * field_height + margin;
  Canvas c(fonts, image_width, height);
  draw_title(c, "regrid2x-diff: " + diff_verdict_line(r), image_width);
  int top = title_height;
  for (const FieldPanels& panels : r.panels) {
    if (!panels.field) continue;  // W_EXTRA, for the NetCDF file alone
    const StateFile& file = file_of(*panels.field);
    const HeldPoints p = r.fine ? file.fine_points() : file.coarse_points();
    const StoredAxis x{&x_coordinates(*r.grid, file.staggering, r.fine), p.i_first(), p.i_last()};
    const StoredAxis z{&z_coordinates(*r.grid, file.staggering, r.fine), p.k_first(), p.k_last()};
    const std::string name = name_of(*panels.field);
    const ColumnDiff& d = r.columns[panels.column];
    char header[200];
    // max_abs stays unset when no points differ, or when those that do have a NaN on one side, and
    // then 0 is printed: three such points read "3 of N points differ" with a max of 0.
    std::snprintf(header, sizeof header, "%s    %zu of %zu points differ    max |A - B| %.5g", name.c_str(),
                  d.differing, d.points, d.max_abs.any ? d.max_abs.value : 0.0);
    c.text(margin, top + 21, header, font_header, 0, true);
    const int line_a = top + header_height + caption_height;
    const int line_b = line_a + line_height;
    // A and B share one scale, so equal colours mean equal values; A - B has its own.
    draw_main_panel(c, column1, line_a, panels.a, x, z, panels.values, name + " of A, " + r.a);
    draw_main_panel(c, column2, line_a, panels.b, x, z, panels.values, name + " of B, " + r.b);
    draw_main_panel(c, column1, line_b, panels.difference, x, z, panels.differences,
                    name + ", A - B (the cross: the largest |A - B|)");
    if (d.max_abs.any) mark_point(c, column1, line_b, d.max_abs.x, d.max_abs.z);
    top += field_height;
  }
  return write_canvas(c, path, image_width, height);
}

}  // namespace

Outcome draw_diff_picture(const std::string& path, const DiffResult& r) {
  assert(r.grid != nullptr && r.panels.size() >= state_fields.size());  // compared with the fields asked
  PictureFonts fonts;
  if (Outcome loaded = fonts.load(); !loaded.done()) return loaded;
  try {
    return draw_and_write(path, r, fonts);
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes an ordinary failed Outcome with the system's ENOMEM text.
    return Outcome::failed(std::strerror(ENOMEM));
  } catch (const NotDone& n) {
    return n;
  }
}

}  // namespace regrid2x::diff
