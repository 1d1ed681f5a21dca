#include "check/picture.h"

#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "check/colours.h"
#include "check/fonts.h"
#include "check/outputfile.h"
#include "check/pngfile.h"

namespace regrid2x::check {
namespace {

// The layout, in pixels.  A main panel shows the domain 4 x 1 at 256 pixels
// a unit: a coarse cell is 2 x 2 pixels, a fine cell 1 x 1.  Close-ups show
// 16 x 16 coarse cells at 12 pixels a cell, 6 a fine cell.
constexpr int unit = 256;
constexpr int panel_width = 4 * unit, panel_height = unit;
constexpr int close_cells = 16, close_size = 192;
constexpr int margin = 24;
constexpr int z_labels = 40;  // left of a panel
constexpr int bar_gap = 12, bar_width = 16, bar_labels = 88;
constexpr int title_height = 64;
constexpr int header_height = 30;   // a field's name, min and max
constexpr int caption_height = 22;  // above a panel
constexpr int x_labels = 24;        // below a panel
constexpr int line_height = caption_height + panel_height + x_labels;
constexpr int field_gap = 18;
constexpr int field_height = header_height + 2 * line_height + field_gap;
constexpr int close_gap = 20;

// Left edges of the columns: the coarse and difference panels, then the
// fine panel and the close-ups.
constexpr int column1 = margin + z_labels;
constexpr int column2 = column1 + panel_width + bar_gap + bar_width + bar_labels + z_labels;
constexpr int image_width = column2 + panel_width + bar_gap + bar_width + bar_labels + margin;
constexpr int image_height = title_height + 6 * field_height + margin;

constexpr double font_title = 26, font_header = 19, font_label = 14;

// A scale of values onto [0, 1] (sequential) or [-1, 1] (diverging).
struct Scale {
  double lo, hi;
  bool diverging;
  double at(double v) const {
    if (diverging) return hi == 0 ? 0.0 : v / hi;
    return hi == lo ? 0.5 : (v - lo) / (hi - lo);
  }
  // A NaN is black on every scale, a degenerate one too.
  Pixel colour(double v) const {
    if (std::isnan(v)) return nan_colour;
    return diverging ? check::diverging(at(v)) : sequential(at(v));
  }
};

// The stored values of one field along one axis: indices first..last at
// the given coordinates.
struct Axis {
  const CoordArray* c;
  int first, last;
};

// Indices of an axis whose coordinates lie in [a, b), in order.
std::vector<int> indices_in(const Axis& axis, double a, double b) {
  std::vector<int> v;
  for (int i = axis.first; i <= axis.last; ++i) {
    if ((*axis.c)(i) >= a && (*axis.c)(i) < b) v.push_back(i);
  }
  return v;
}

std::vector<int> all_indices(const Axis& axis) {
  std::vector<int> v;
  for (int i = axis.first; i <= axis.last; ++i) v.push_back(i);
  return v;
}

// A cairo object that could not be made (no memory, most often): its status
// as the reason the picture cannot be written.
void check_status(cairo_status_t status) {
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(cairo_status_to_string(status));
}

struct SurfaceRelease {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextRelease {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct FontOptionsRelease {
  void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

// An image of w x h pixels to paint into; throws when it cannot be made.
Surface new_image(int w, int h) {
  Surface img(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
  check_status(cairo_surface_status(img.get()));
  cairo_surface_flush(img.get());
  return img;
}

class Canvas {
 public:
  // Throws when the fonts, the image or its context cannot be made.
  Canvas() : surface_(new_image(image_width, image_height)), cr_(cairo_create(surface_.get())) {
    check_status(cairo_status(cr_.get()));
    cairo_t* const cr = cr_.get();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // Plain outlines and no hinting: the same text on every run.
    const std::unique_ptr<cairo_font_options_t, FontOptionsRelease> options(cairo_font_options_create());
    check_status(cairo_font_options_status(options.get()));
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options.get());
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* context() { return cr_.get(); }
  cairo_surface_t* surface() { return surface_.get(); }

  // Text with its left end (align 0), centre (0.5) or right end (1) at x and
  // its baseline at y.
  void text(double x, double y, const std::string& s, double size, double align = 0, bool bold = false) {
    cairo_t* const cr = context();
    cairo_set_font_face(cr, bold ? fonts_.bold() : fonts_.regular());
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_move_to(cr, std::round(x - align * e.x_advance), y);
    cairo_show_text(cr, s.c_str());
  }

  void line(double x0, double y0, double x1, double y1) {
    cairo_t* const cr = context();
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
  }

  // The values f(cols[c], rows[r]) as blocks of bw x bh pixels, the first
  // column's left edge at left and the last row's top edge at top (z
  // upwards): one pixel a value, scaled up with the nearest value, so every
  // block is one uniform colour.
  void blocks(int left, int top, const FieldArray& f, const std::vector<int>& cols, const std::vector<int>& rows,
              int bw, int bh, const Scale& scale) {
    const int w = static_cast<int>(cols.size()), h = static_cast<int>(rows.size());
    Surface img = new_image(w, h);
    unsigned char* data = cairo_image_surface_get_data(img.get());
    const int stride = cairo_image_surface_get_stride(img.get());
    for (int r = 0; r < h; ++r) {
      auto* row = reinterpret_cast<Pixel*>(data + static_cast<std::ptrdiff_t>(r) * stride);
      const int k = rows[static_cast<std::size_t>(h - 1 - r)];
      for (int c = 0; c < w; ++c) row[c] = scale.colour(f(cols[static_cast<std::size_t>(c)], k));
    }
    paint_scaled(img.get(), left, top, bw, bh);
  }

  // A colour bar of the scale beside a panel, with five labelled ticks.
  void bar(int left, int top, int height, const Scale& scale) {
    Surface img = new_image(1, height);
    unsigned char* data = cairo_image_surface_get_data(img.get());
    const int stride = cairo_image_surface_get_stride(img.get());
    const double lo = scale.diverging ? -scale.hi : scale.lo;
    for (int r = 0; r < height; ++r) {
      const double v = lo + (scale.hi - lo) * (1 - (r + 0.5) / height);
      *reinterpret_cast<Pixel*>(data + static_cast<std::ptrdiff_t>(r) * stride) = scale.colour(v);
    }
    paint_scaled(img.get(), left, top, bar_width, 1);
    for (int t = 0; t <= 4; ++t) {
      const double y = top + height - t * (height - 1) / 4.0;
      const double v = lo + (scale.hi - lo) * t / 4;
      line(left + bar_width, std::round(y) + 0.5, left + bar_width + 5, std::round(y) + 0.5);
      char label[32];
      std::snprintf(label, sizeof label, "%.4g", v == 0 ? 0.0 : v);
      text(left + bar_width + 8, std::round(y) + 5, label, font_label);
    }
  }

 private:
  // Paints img, one pixel a value, with its top left corner at (left, top),
  // each pixel scaled up to a uniform block of sx x sy.
  void paint_scaled(cairo_surface_t* img, int left, int top, int sx, int sy) {
    cairo_t* const cr = context();
    cairo_surface_mark_dirty(img);
    cairo_save(cr);
    cairo_rectangle(cr, left, top, cairo_image_surface_get_width(img) * sx, cairo_image_surface_get_height(img) * sy);
    cairo_clip(cr);
    cairo_translate(cr, left, top);
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, img, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
  }

  PictureFonts fonts_;  // first: no image is made when a font cannot be loaded
  Surface surface_;
  std::unique_ptr<cairo_t, ContextRelease> cr_;
};

// One field as drawn: its values, the axes of its stored points on either
// grid, and its colour scale.
struct FieldView {
  const char* name;
  const FieldArray& coarse;
  const FieldArray& fine;
  const FieldArray& difference;
  Axis cx, cz, fx, fz;
};

// The least and greatest finite value of a field at the given indices,
// over however many windows are seen; 0 and 0 when none is finite.
class FiniteRange {
 public:
  void see(const FieldArray& f, const std::vector<int>& cols, const std::vector<int>& rows) {
    for (int k : rows) {
      for (int i : cols) {
        const double value = f(i, k);
        if (!std::isfinite(value)) continue;
        lo_ = std::min(lo_, value);
        hi_ = std::max(hi_, value);
      }
    }
  }
  bool any() const { return lo_ <= hi_; }
  double lo() const { return any() ? lo_ : 0; }
  double hi() const { return any() ? hi_ : 0; }

 private:
  double lo_ = std::numeric_limits<double>::infinity();
  double hi_ = -std::numeric_limits<double>::infinity();
};

// The finite values of a field's coarse and fine panels.
FiniteRange panels_range(const FieldView& v) {
  FiniteRange r;
  r.see(v.coarse, all_indices(v.cx), all_indices(v.cz));
  r.see(v.fine, all_indices(v.fx), all_indices(v.fz));
  return r;
}

// Symmetric around 0, out to the largest finite difference.
Scale difference_scale(const FieldView& v) {
  FiniteRange r;
  r.see(v.difference, all_indices(v.cx), all_indices(v.cz));
  return {0, std::max(-r.lo(), r.hi()), true};
}

// The pixel at which the left edge of a block centred on coordinate c falls,
// for `scale` pixels a unit and blocks of `size` pixels: halves round up, so
// the fine u-points and w-levels, which lie on pixel edges, take the pixel
// after them.
int block_edge(double origin, double c, double scale, int size) {
  return static_cast<int>(std::floor(origin + c * scale - size / 2.0 + 0.5));
}

// A main panel: the domain's x = 0, z = 1 corner at (x0, y0).
void main_panel(Canvas& c, int x0, int y0, const FieldArray& f, const Axis& x, const Axis& z, const Scale& scale,
                const std::string& caption) {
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

// A close-up of the values at the given indices, blocks of `block` pixels.
void close_up(Canvas& c, int left, int top, const FieldArray& f, const std::vector<int>& cols,
              const std::vector<int>& rows, int block, const Scale& scale, const std::string& caption,
              const std::string& below, int join) {
  c.blocks(left, top, f, cols, rows, block, block, scale);
  c.text(left, top - 7, caption, font_label);
  c.text(left + close_size / 2.0, top + close_size + 18, below, font_label, 0.5);
  if (join > 0) {  // where x = 4 meets x = 0
    const double px = left + join * block + 0.5;
    c.line(px, top - 4, px, top);
    c.line(px, top + close_size, px, top + close_size + 4);
  }
}

void field_rows(Canvas& c, const FieldView& v, int top) {
  const FiniteRange range = panels_range(v);
  const Scale scale{range.lo(), range.hi(), false};
  const Scale diff = difference_scale(v);
  char header[160];
  if (range.any()) {
    std::snprintf(header, sizeof header, "%s    min %.5g    max %.5g", v.name, scale.lo, scale.hi);
  } else {
    std::snprintf(header, sizeof header, "%s    no finite value", v.name);
  }
  c.text(margin, top + 21, header, font_header, 0, true);
  const int line_a = top + header_height + caption_height;
  const int line_b = line_a + line_height;
  const std::string name = v.name;
  main_panel(c, column1, line_a, v.coarse, v.cx, v.cz, scale, name + " coarse, 512 x 128 (from the coarse files)");
  main_panel(c, column2, line_a, v.fine, v.fx, v.fz, scale, name + " fine, 1024 x 256 (from the fine files)");
  main_panel(c, column1, line_b, v.difference, v.cx, v.cz, diff,
             name + " round trip: fine averaged onto the coarse points, minus coarse");

  // Close-ups, 16 coarse cells square: the seam (8 cells left of x = 4
  // beside 8 right of x = 0, around z = 1/2) and the corner at x = 0, z = 0,
  // coarse beside fine on a scale of their own, so that single cells show.
  // A coordinate window [a, b) shifted by an eighth of a coarse cell holds
  // the same cells whatever the staggering.
  const double h = 1.0 / coarse_cells_z, e = h / 8;
  const int close_top = line_b + (panel_height - close_size) / 2;
  int left = column2;
  for (const bool seam : {true, false}) {
    struct Window {
      std::vector<int> cols, rows;
      int join = 0;
    } windows[2];
    for (const bool fine : {false, true}) {
      const Axis& x = fine ? v.fx : v.cx;
      const Axis& z = fine ? v.fz : v.cz;
      Window& w = windows[fine ? 1 : 0];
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
    }
    FiniteRange range;
    range.see(v.coarse, windows[0].cols, windows[0].rows);
    range.see(v.fine, windows[1].cols, windows[1].rows);
    const Scale local{range.lo(), range.hi(), false};
    // What the windows cover, as the label below them says.
    char covered[64];
    if (seam) {
      std::snprintf(covered, sizeof covered, "x %.3g .. 4 | 0 .. %.3g", 4 - close_cells / 2.0 * h,
                    close_cells / 2.0 * h);
    } else {
      std::snprintf(covered, sizeof covered, "x, z 0 .. %.3g", close_cells * h);
    }
    for (const bool fine : {false, true}) {
      const Window& w = windows[fine ? 1 : 0];
      const int block = close_size / static_cast<int>(w.cols.size());
      close_up(c, left, close_top, fine ? v.fine : v.coarse, w.cols, w.rows, block, local,
               std::string(seam ? "seam, " : "corner, ") + (fine ? "fine" : "coarse"), covered, w.join);
      left += close_size + close_gap;
    }
    c.bar(left - close_gap + bar_gap, close_top, close_size, local);
    left += bar_gap + bar_width + bar_labels - close_gap;
  }
}

}  // namespace

std::string draw_picture(const std::string& path, const PictureInput& in) {
  const Fields& a = in.coarse;
  const FineState& s = in.fine;
  const Figures& g = in.figures;
  std::vector<FieldView> views;
  for (const StateField f : state_fields) {
    const StateFile& file = file_of(f);
    const HeldPoints cp = file.coarse_points(), fp = file.fine_points();
    const Staggering at = file.staggering;
    views.push_back({name_of(f),
                     coarse_field(a, f),
                     s[f],
                     g[f].round_trip_difference,
                     {&x_coordinates(a, at, false), cp.i_first(), cp.i_last()},
                     {&z_coordinates(a, at, false), cp.k_first(), cp.k_last()},
                     {&x_coordinates(a, at, true), fp.i_first(), fp.i_last()},
                     {&z_coordinates(a, at, true), fp.k_first(), fp.k_last()}});
  }
  try {
    Canvas c;
    c.text(margin, 42, in.title, font_title, 0, true);
    int top = title_height;
    for (const FieldView& v : views) {
      field_rows(c, v, top);
      top += field_height;
    }
    cairo_surface_flush(c.surface());
    check_status(cairo_status(c.context()));
    OutputFile out(path);
    if (!out.problem().empty()) return out.problem();
    const std::string problem = write_png(out, cairo_image_surface_get_data(c.surface()), image_width, image_height,
                                          cairo_image_surface_get_stride(c.surface()));
    return problem.empty() ? out.finish() : problem;
  } catch (const std::bad_alloc&) {
    return std::strerror(ENOMEM);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

}  // namespace regrid2x::check
