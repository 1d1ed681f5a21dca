// The picture's two fonts, DejaVu Sans and DejaVu Sans Bold, loaded with
// FreeType from the files that Debian's fonts-dejavu-core installs rather
// than found by a font search: the same picture on every machine, and no
// fallback to another font when the search cannot read its configuration.
#pragma once

#include <cairo.h>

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

}  // namespace regrid2x
