#include "diff/diffpicture.h"

#include <cairo.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "drawing/canvas.h"
#include "drawing/fonts.h"
#include "drawing/layout.h"
#include "drawing/panels.h"
#include "drawing/pngfile.h"
#include "drawing/scale.h"
#include "fields/fields.h"
#include "grid/makegrids.h"
#include "output/outputfile.h"

namespace regrid2x::diff {
namespace {

using namespace layout;

// A field of one state as an array on its points, from its file's column.
FieldArray field_of(const FileColumns& f, std::size_t column, int ni, int nk) {
  FieldArray v(ni, nk);
  std::size_t p = 0;
  for (int i = f.points.i_first(); i <= f.points.i_last(); ++i) {
    for (int k = f.points.k_first(); k <= f.points.k_last(); ++k) v(i, k) = f.at(p++, column);
  }
  return v;
}

std::vector<int> span_of(int first, int last) {
  std::vector<int> v;
  for (int n = first; n <= last; ++n) v.push_back(n);
  return v;
}

Outcome draw_and_write(const std::string& path, const DiffState& a, const DiffState& b, const DiffResult& r,
                       const PictureFonts& fonts, const Fields& grid) {
  Canvas c(fonts, image_width, image_height);
  c.text(margin, 42, "regrid2x-diff: " + diff_verdict_line(r), font_title, 0, true);
  int top = title_height;
  const bool fine = a.fine;
  for (const StateField field : state_fields) {
    const StateFile& file = file_of(field);
    const auto n = static_cast<std::size_t>(&file - state_files.data());
    std::size_t column = 2;
    while (file.fields[column - 2] != field) ++column;
    const HeldPoints& p = a.files[n].points;
    const FieldArray& shape = fine ? fine_field(grid, field) : coarse_field(grid, field);
    const FieldArray va = field_of(a.files[n], column, shape.ni(), shape.nk());
    const FieldArray vb = field_of(b.files[n], column, shape.ni(), shape.nk());
    FieldArray difference(shape.ni(), shape.nk());
    const std::vector<int> cols = span_of(p.i_first(), p.i_last()), rows = span_of(p.k_first(), p.k_last());
    for (const int i : cols) {
      for (const int k : rows) difference(i, k) = va(i, k) - vb(i, k);
    }
    FiniteRange both, diff;
    both.see(va, cols, rows);
    both.see(vb, cols, rows);
    diff.see(difference, cols, rows);
    const Scale scale{both.lo(), both.hi(), false};
    const Scale diverging{0, std::max(-diff.lo(), diff.hi()), true};
    const StoredAxis x{&x_coordinates(grid, file.staggering, fine), p.i_first(), p.i_last()};
    const StoredAxis z{&z_coordinates(grid, file.staggering, fine), p.k_first(), p.k_last()};
    const std::string name = name_of(field);
    const ColumnDiff* d = nullptr;
    for (const ColumnDiff& cd : r.columns) {
      if (!cd.grid && cd.name == name) d = &cd;
    }
    assert(d != nullptr);  // every field of the state has its column
    char header[200];
    std::snprintf(header, sizeof header, "%s    %zu of %zu points differ    max |A - B| %.5g", name.c_str(),
                  d->differing, d->points, d->max_abs.any ? d->max_abs.value : 0.0);
    c.text(margin, top + 21, header, font_header, 0, true);
    const int line_a = top + header_height + caption_height;
    const int line_b = line_a + line_height;
    draw_main_panel(c, column1, line_a, va, x, z, scale, name + " of A, " + r.a);
    draw_main_panel(c, column2, line_a, vb, x, z, scale, name + " of B, " + r.b);
    draw_main_panel(c, column1, line_b, difference, x, z, diverging, name + ", A - B (the cross: the largest |A - B|)");
    if (d->max_abs.any) mark_point(c, column1, line_b, d->max_abs.x, d->max_abs.z);
    top += field_height;
  }
  return write_canvas(c, path, image_width, image_height);
}

}  // namespace

Outcome draw_diff_picture(const std::string& path, const DiffState& a, const DiffState& b, const DiffResult& r) {
  PictureFonts fonts;
  if (Outcome loaded = fonts.load(); !loaded.done()) return loaded;
  try {
    // The tool's own coordinates of both grids, to draw the points on.
    const auto grid = std::make_unique<Fields>();
    allocfields(*grid);
    makegrids(grid->X, grid->Z, grid->X_U, grid->Z_W, grid->X2, grid->Z2, grid->X_U2, grid->Z_W2);
    return draw_and_write(path, a, b, r, fonts, *grid);
  } catch (const std::bad_alloc&) {
    return Outcome::failed(std::strerror(ENOMEM));
  } catch (const Failure& f) {
    return f;
  }
}

}  // namespace regrid2x::diff
