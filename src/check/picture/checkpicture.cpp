#include "check/picture/checkpicture.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "check/picture/fieldpanels.h"
#include "check/picture/valuecloseups.h"
#include "drawing/canvas.h"
#include "drawing/fonts.h"
#include "drawing/layout.h"
#include "drawing/panels.h"
#include "drawing/pngfile.h"
#include "output/outputfile.h"

namespace regrid2x::check {
namespace {

// The n-th of the blank-separated words of a line; empty past its end.
std::string word_of(const std::string& line, std::size_t n) {
  std::istringstream words(line);
  std::string word;
  for (std::size_t m = 0; m <= n; ++m) {
    if (!(words >> word)) return {};
  }
  return word;
}

// The point of a fine file's first line that differs from a fresh regrid,
// when that line is one of the file's points and its x, z or text of the
// field differs there (or cannot be told apart): lines run over k within i.
std::optional<std::array<double, 2>> first_difference(const CheckResult& r, StateField field) {
  const StateFile& file = file_of(field);
  const FineVerdict& verdict = r.record(file, true).verdict;
  const HeldPoints p = file.points(r.grid.doubled());
  const auto nk = static_cast<std::size_t>(p.k_last() - p.k_first()) + 1;
  const auto points = nk * static_cast<std::size_t>(p.i_last() - p.i_first() + 1);
  if (!verdict.difference || verdict.difference->line == 0 || verdict.difference->line > points) return std::nullopt;
  const std::size_t column =
      2 + static_cast<std::size_t>(std::find(file.fields.begin(), file.fields.end(), field) - file.fields.begin());
  // Only another field's text differs on the line: not this field's point.
  const auto same = [&](std::size_t n) {
    const std::string expected = word_of(verdict.difference->expected, n);
    return !expected.empty() && expected == word_of(verdict.difference->found, n);
  };
  if (same(0) && same(1) && same(column)) return std::nullopt;
  const std::size_t at = verdict.difference->line - 1;
  const int i = p.i_first() + static_cast<int>(at / nk), k = p.k_first() + static_cast<int>(at % nk);
  return std::array<double, 2>{x_coordinates(r.coarse, file.staggering, true)(i),
                               z_coordinates(r.coarse, file.staggering, true)(k)};
}

std::vector<FieldView> field_views(const CheckResult& r) {
  std::vector<FieldView> views;
  for (const StateField f : state_fields) {
    const StateFile& file = file_of(f);
    const HeldPoints cp = file.points(r.grid), fp = file.points(r.grid.doubled());
    const Staggering at = file.staggering;
    views.push_back({name_of(f),
                     r.grid,
                     coarse_field(r.coarse, f),
                     r.fine[f],
                     r.figures[f].round_trip_difference,
                     {&x_coordinates(r.coarse, at, false), cp.i_first(), cp.i_last()},
                     {&z_coordinates(r.coarse, at, false), cp.k_first(), cp.k_last()},
                     {&x_coordinates(r.coarse, at, true), fp.i_first(), fp.i_last()},
                     {&z_coordinates(r.coarse, at, true), fp.k_first(), fp.k_last()},
                     f == StateField::U || f == StateField::W,
                     first_difference(r, f)});
  }
  return views;
}

// The title: the state and the verdict.
std::string title_of(const CheckResult& r) { return "regrid2x-check: state \"" + r.state + "\", " + verdict_line(r); }

// The drawing, then the PNG into path.  cairo's failures are raised.
Outcome draw_and_write(const std::string& path, const CheckResult& r, const PictureFonts& fonts) {
  using namespace layout;
  const int height = image_height + (values_differ(r) ? value_close_ups_height : 0);
  Canvas c(fonts, image_width, height);
  draw_title(c, title_of(r), image_width);
  int top = title_height;
  for (const FieldView& v : field_views(r)) {
    draw_field(c, v, top);
    top += field_height;
  }
  const HeldPoints cp = file_of(StateField::TEMP).points(r.grid),
                   fp = file_of(StateField::TEMP).points(r.grid.doubled());
  draw_divergence(c, r.figures.divergence_coarse.field, r.figures.divergence_fine.field,
                  {&r.coarse.X, cp.i_first(), cp.i_last()}, {&r.coarse.Z, cp.k_first(), cp.k_last()},
                  {&r.coarse.X2, fp.i_first(), fp.i_last()}, {&r.coarse.Z2, fp.k_first(), fp.k_last()},
                  r.figures.divergence_fine_before_text.max, top);
  if (values_differ(r)) draw_value_close_ups(c, r, image_height - margin);
  return write_canvas(c, path, image_width, height);
}

}  // namespace

Outcome draw_picture(const std::string& path, const CheckResult& r) {
  return draw_with_fonts([&](const PictureFonts& fonts) { return draw_and_write(path, r, fonts); });
}

}  // namespace regrid2x::check
