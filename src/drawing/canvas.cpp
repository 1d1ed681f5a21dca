/*
 * Draws text, lines, value blocks and colour bars on one cairo image. Blocks and bars first go
 * into a small image of one pixel a value, which paint_scaled then enlarges onto the canvas. The
 * context is shared: drawing calls set the font, colour or width they need and leave them set,
 * while paint_scaled restores what it changes. Cairo failures while making an image or the context
 * are thrown as NotDone.
 */
#include "drawing/canvas.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "drawing/layout.h"
#include "output/outcome.h"

namespace regrid2x {
namespace {

struct FontOptionsRelease {
  void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
};

// An image of w x h pixels to paint into.
Surface new_image(int w, int h) {
  // Cairo returns an error surface rather than null on failure, so the status has to be tested.
  Surface img(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
  require_success(cairo_surface_status(img.get()));
  // Cairo asks for a flush before pixels are written directly; paint_scaled gives the matching
  // mark_dirty afterwards.
  cairo_surface_flush(img.get());
  return img;
}

}  // namespace

void require_success(cairo_status_t status) {
  if (status != CAIRO_STATUS_SUCCESS) throw NotDone{cairo_status_to_string(status)};
}

// The context is made from the surface, so surface_ must stay declared before cr_; it is then also
// destroyed after it.
Canvas::Canvas(const PictureFonts& fonts, int width, int height)
    : fonts_(fonts), surface_(new_image(width, height)), cr_(cairo_create(surface_.get())) {
  require_success(cairo_status(cr_.get()));
  cairo_t* const cr = cr_.get();
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // Plain outlines and no hinting: the same text on every run.
  const std::unique_ptr<cairo_font_options_t, FontOptionsRelease> options(cairo_font_options_create());
  require_success(cairo_font_options_status(options.get()));
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options.get());
}

void Canvas::text(double x, double y, const std::string& s, double size, double align, bool bold) {
  cairo_t* const cr = context();
  cairo_set_font_face(cr, bold ? fonts_.bold() : fonts_.regular());
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  // The start is rounded to a whole pixel, so equal texts get the same horizontal placement:
  // centred at x = 100 with an advance of 41, 79.5 becomes 80. The baseline y is used as given.
  cairo_move_to(cr, std::round(x - align * e.x_advance), y);
  cairo_show_text(cr, s.c_str());
}

// Measures with the font settings that text uses, so the width matches what text draws; the
// context keeps this font afterwards.
double Canvas::text_width(const std::string& s, double size, bool bold) {
  cairo_t* const cr = context();
  cairo_set_font_face(cr, bold ? fonts_.bold() : fonts_.regular());
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  return e.x_advance;
}

void Canvas::line(double x0, double y0, double x1, double y1, double grey, double width) {
  cairo_t* const cr = context();
  cairo_set_source_rgb(cr, grey, grey, grey);
  cairo_set_line_width(cr, width);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

void Canvas::blocks(int left, int top, const FieldArray& f, const std::vector<int>& cols, const std::vector<int>& rows,
                    int bw, int bh, const Scale& scale) {
  const int w = static_cast<int>(cols.size()), h = static_cast<int>(rows.size());
  Surface img = new_image(w, h);
  unsigned char* data = cairo_image_surface_get_data(img.get());
  const int stride = cairo_image_surface_get_stride(img.get());
  for (int r = 0; r < h; ++r) {
    // Rows are stepped by cairo's stride, in bytes, since a row may be padded beyond its pixels.
    auto* row = reinterpret_cast<Pixel*>(data + static_cast<std::ptrdiff_t>(r) * stride);
    // Image rows run downwards, so the list is read backwards: with three rows, r = 0 takes
    // rows[2].
    const int k = rows[static_cast<std::size_t>(h - 1 - r)];
    for (int c = 0; c < w; ++c) row[c] = scale.colour(f(cols[static_cast<std::size_t>(c)], k));
  }
  paint_scaled(img.get(), left, top, bw, bh);
}

void Canvas::rectangle(double x, double y, double w, double h, double grey, double width) {
  cairo_t* const cr = context();
  cairo_set_source_rgb(cr, grey, grey, grey);
  cairo_set_line_width(cr, width);
  cairo_rectangle(cr, x, y, w, h);
  cairo_stroke(cr);
}

// A diverging scale runs from -hi to hi, as in bar. For top 10, height 101 and a scale from 0 to
// 10, v = 5 gives frac 0.5 and height 61.5; the half pixel keeps a tick of width 1 sharp. A scale
// of no extent gives frac 0, avoiding a division by zero.
double bar_height_of(int top, int height, const Scale& scale, double v) {
  const double lo = scale.diverging ? -scale.hi : scale.lo;
  const double frac = scale.hi == lo ? 0.0 : (v - lo) / (scale.hi - lo);
  return std::round(top + height - frac * (height - 1)) + 0.5;
}

void Canvas::bar(int left, int top, int height, const Scale& scale) {
  Surface img = new_image(1, height);
  unsigned char* data = cairo_image_surface_get_data(img.get());
  const int stride = cairo_image_surface_get_stride(img.get());
  const double lo = scale.diverging ? -scale.hi : scale.lo;
  for (int r = 0; r < height; ++r) {
    // Each row shows the value at its middle, highest at the top: for 0 to 10 over 100 rows, the
    // first is 9.95 and the last 0.05.
    const double v = lo + (scale.hi - lo) * (1 - (r + 0.5) / height);
    *reinterpret_cast<Pixel*>(data + static_cast<std::ptrdiff_t>(r) * stride) = scale.colour(v);
  }
  paint_scaled(img.get(), left, top, layout::bar_width, 1);
  if (scale.open) {
    // Open ends: a triangle of the end colour beyond each end of the bar.
    cairo_t* const cr = context();
    for (const bool upper : {true, false}) {
      // An end at exactly 0 asks for the colour of 1 or -1 instead, a value beyond that end.
      const Pixel p = scale.colour(upper ? (scale.hi == 0 ? 1.0 : scale.hi) : (lo == 0 ? -1.0 : lo));
      cairo_set_source_rgb(cr, ((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0);
      // The base lies one pixel clear of the bar, and the tip 9 pixels further out.
      const double base = upper ? top - 1 : top + height + 1, tip = upper ? base - 9 : base + 9;
      cairo_move_to(cr, left, base);
      cairo_line_to(cr, left + layout::bar_width, base);
      cairo_line_to(cr, left + layout::bar_width / 2.0, tip);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
  }
  // Ticks at round values within the scale.
  for (const double v : round_ticks(lo, scale.hi)) {
    const double y = bar_height_of(top, height, scale, v);
    line(left + layout::bar_width, y, left + layout::bar_width + 5, y);
    char label[32];
    std::snprintf(label, sizeof label, "%.4g", v);
    text(left + layout::bar_width + 8, y + 4.5, label, layout::font_label);
  }
}

void Canvas::paint_scaled(cairo_surface_t* img, int left, int top, int sx, int sy) {
  cairo_t* const cr = context();
  cairo_surface_mark_dirty(img);
  // Save and restore keep the clip, the scaling and the source from reaching later drawing.
  cairo_save(cr);
  // The clip is set in canvas pixels, so it comes before the translation and scaling.
  cairo_rectangle(cr, left, top, cairo_image_surface_get_width(img) * sx, cairo_image_surface_get_height(img) * sy);
  cairo_clip(cr);
  cairo_translate(cr, left, top);
  cairo_scale(cr, sx, sy);
  cairo_set_source_surface(cr, img, 0, 0);
  // The filter belongs to the pattern that cairo_set_source_surface has just made, so it is set
  // after it; a smoothing filter would blend neighbouring values.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace regrid2x
