/*
 * Draws, for each fine file whose first differing value belongs to a field, two close-ups side by
 * side: what a fresh regrid's text gives and what the file holds. One predicate decides both
 * whether the band is wanted and which files enter it, so a band that is asked for has at least
 * one pair. Pairs run left to right in the order of the fine files.
 */
#include "check/picture/valuecloseups.h"

#include <cstdio>
#include <string>
#include <vector>

#include "drawing/panels.h"
#include "drawing/scale.h"
#include "fields/fields.h"

namespace regrid2x::check {

using namespace layout;

namespace {

// Between the expected and the found close-up, room for the lines below
// them.
constexpr int pair_gap = 48;

}  // namespace

namespace {

// A field's value that differs: a close-up shows it (a line's x or z has
// no field to draw).
bool field_value_differs(const FileRecord& f) { return f.verdict.first_value && f.verdict.first_value->field; }

}  // namespace

bool values_differ(const CheckResult& r) {
  for (const FileRecord& f : r.fine_files()) {
    if (field_value_differs(f)) return true;
  }
  return false;
}

void draw_value_close_ups(Canvas& c, const CheckResult& r, int top) {
  c.text(margin, top + 21, "The first value that differs from a fresh regrid, in each fine file that holds one",
         font_header, 0, true);
  const int close_top = top + header_height + caption_height;
  // Whole pixels a cell: 192 / 16 = 12.
  const int block = close_size / close_cells;
  int left = column1;
  for (const FileRecord& f : r.fine_files()) {
    // A skipped file leaves left as it is, so the pairs close up without a hole. The two
    // dereferences below rely on this test.
    if (!field_value_differs(f)) continue;
    const ValueDifference& d = *f.verdict.first_value;
    const StateField field = *d.field;
    const HeldPoints p = f.file->points(r.grid.doubled());
    const std::vector<int> cols = indices_around(d.i, p.i_first(), p.i_last()),
                           rows = indices_around(d.k, p.k_first(), p.k_last());
    // The values a fresh regrid's text gives, at the close-up's points.
    const FieldArray& fresh = fine_field(r.coarse, field);
    const FieldArray& found = r.fine[field];
    // Full size, so that it takes the same (i, k) as found; only the window's points are filled,
    // and only those may be read.
    FieldArray expected(fresh.ni(), fresh.nk());
    for (const int i : cols) {
      for (const int k : rows) expected(i, k) = value_of_fine_text(fresh(i, k));
    }
    // One range over both close-ups, so that equal colours mean equal values: with 2 expected
    // everywhere and a single 3 found, 2 is the low end in both.
    FiniteRange range;
    range.see(expected, cols, rows);
    range.see(found, cols, rows);
    const Scale local = close_up_scale(range, field == StateField::U || field == StateField::W);
    const CoordArray& x = x_coordinates(r.coarse, f.file->staggering, true);
    const CoordArray& z = z_coordinates(r.coarse, f.file->staggering, true);
    char ik[64], xs[64], zs[64], values[128];
    std::snprintf(ik, sizeof ik, "i %d .. %d, k %d .. %d", cols.front(), cols.back(), rows.front(), rows.back());
    std::snprintf(xs, sizeof xs, "x %.4g .. %.4g", x(cols.front()), x(cols.back()));
    std::snprintf(zs, sizeof zs, "z %.4g .. %.4g", z(rows.front()), z(rows.back()));
    std::snprintf(values, sizeof values, "line %zu, (i, k) = (%d, %d): expected %.5g, found %.5g", d.line, d.i, d.k,
                  d.expected, d.found);
    const std::string name = name_of(field);
    draw_close_up(c, left, close_top, expected, cols, rows, block, local, name + ", a fresh regrid's text",
                  {ik, xs, zs}, 0);
    // Outlined after the cells, which would otherwise cover it.
    outline_block(c, left, close_top, cols, rows, block, d.i, d.k);
    const int found_left = left + close_size + pair_gap;
    draw_close_up(c, found_left, close_top, found, cols, rows, block, local, name + " of " + f.name, {ik, xs, zs}, 0);
    outline_block(c, found_left, close_top, cols, rows, block, d.i, d.k);
    c.bar(found_left + close_size + bar_gap, close_top, close_size, local);
    // 18 + 3 * 16 = 66 pixels below the close-up, under its three lines and within the 72 that the
    // band's height allows.
    c.text(left, close_top + close_size + 18 + 3 * 16, values, font_label);
    left = found_left + close_size + bar_gap + bar_width + bar_labels + 2 * pair_gap;
  }
}

}  // namespace regrid2x::check
