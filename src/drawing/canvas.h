// Layer drawing: canvas, scales, colour maps, fonts, the shared panels and
// PNG, with cairo, FreeType and libpng; uses base, fields and output.
//
// The image the picture is drawn on, with cairo: text, lines, blocks of
// values and colour bars, each drawn the same way on every machine.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "drawing/fonts.h"
#include "drawing/scale.h"
#include "fields/fields.h"

namespace regrid2x {

struct SurfaceRelease {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextRelease {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

// A cairo object that could not be made (no memory, most often): raises
// its status as the NotDone that the picture returns.
void require_success(cairo_status_t status);

// The height at which a colour bar of the given top and height shows the
// value v of its scale.
double bar_height_of(int top, int height, const Scale& scale, double v);

class Canvas {
 public:
  // A white image of width x height pixels; fonts are loaded and outlive
  // the canvas.  Raises a NotDone when the image or its context cannot be
  // made.
  Canvas(const PictureFonts& fonts, int width, int height);
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* context() { return cr_.get(); }
  cairo_surface_t* surface() { return surface_.get(); }

  // Text with its left end (align 0), centre (0.5) or right end (1) at x and
  // its baseline at y.
  void text(double x, double y, const std::string& words, double size, double align = 0, bool bold = false);
  // How wide a text is drawn.
  double text_width(const std::string& words, double size, bool bold = false);
  // A line of the given grey (0 black, 1 white) and width.
  void line(double x0, double y0, double x1, double y1, double grey = 0.25, double width = 1);
  // The values field(cols[c], rows[r]) as blocks of bw x bh pixels, the first
  // column's left edge at left and the last row's top edge at top (z
  // upwards): one pixel a value, scaled up with the nearest value, so every
  // block is one uniform colour.
  void blocks(int left, int top, const FieldArray& field, const std::vector<int>& cols, const std::vector<int>& rows,
              int bw, int bh, const Scale& scale);
  // The outline of a rectangle, in the given grey and width.
  void rectangle(double x, double y, double w, double h, double grey, double width);
  // A colour bar of the scale beside a panel, with five labelled ticks.
  void bar(int left, int top, int height, const Scale& scale);

 private:
  // Paints img, one pixel a value, with its top left corner at (left, top),
  // each pixel scaled up to a uniform block of sx x sy.
  void paint_scaled(cairo_surface_t* img, int left, int top, int sx, int sy);

  const PictureFonts& fonts_;
  Surface surface_;
  std::unique_ptr<cairo_t, ContextRelease> cr_;
};

}  // namespace regrid2x
