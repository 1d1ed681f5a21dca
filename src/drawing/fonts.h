// The picture's two fonts, DejaVu Sans and DejaVu Sans Bold, loaded with
// FreeType from the files that Debian's fonts-dejavu-core installs rather
// than found by a font search: the same picture on every machine, and no
// fallback to another font when the search cannot read its configuration.
#pragma once

#include <cairo.h>

#include <functional>

#include "output/outcome.h"

namespace regrid2x {

class PictureFonts {
 public:
  PictureFonts() = default;
  ~PictureFonts();
  PictureFonts(const PictureFonts&) = delete;
  PictureFonts& operator=(const PictureFonts&) = delete;

  // Loads both; the failure says which font could not be loaded, and why.
  Outcome load();

  cairo_font_face_t* regular() const { return regular_; }
  cairo_font_face_t* bold() const { return bold_; }

 private:
  cairo_font_face_t* regular_ = nullptr;
  cairo_font_face_t* bold_ = nullptr;
};

// A picture drawn by draw with both fonts loaded.  A font that cannot be
// loaded, memory that cannot be had, and cairo's failure that the drawing
// raises are returned as its outcome, not thrown.
Outcome draw_with_fonts(const std::function<Outcome(const PictureFonts&)>& draw);

}  // namespace regrid2x
