#include "check/fonts.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace regrid2x::check {
namespace {

// The library lives to the end of the process: cairo may keep a face in its
// cache after the picture is done.
FT_Library freetype() {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (const FT_Error e = FT_Init_FreeType(&l); e != 0) {
      throw std::runtime_error("cannot start FreeType: error " + std::to_string(e));
    }
    return l;
  }();
  return library;
}

void done_face(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

// cairo's face of the font file at path; the FreeType face is released
// with it.
cairo_font_face_t* load(const char* path) {
  // Said plainly for a missing or unreadable file, which FreeType's error
  // does not tell apart.
  if (::access(path, R_OK) != 0) {
    throw std::runtime_error(std::string("cannot load the font ") + path + ": " + std::strerror(errno));
  }
  FT_Face face = nullptr;
  if (const FT_Error e = FT_New_Face(freetype(), path, 0, &face); e != 0) {
    const char* why = FT_Error_String(e);
    throw std::runtime_error(std::string("cannot load the font ") + path + ": " +
                             (why != nullptr ? why : "FreeType error " + std::to_string(e)));
  }
  cairo_font_face_t* f = cairo_ft_font_face_create_for_ft_face(face, 0);
  static const cairo_user_data_key_t key{};
  cairo_status_t status = cairo_font_face_status(f);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_font_face_set_user_data(f, &key, face, done_face);
  if (status != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(f);
    FT_Done_Face(face);
    throw std::runtime_error(std::string("cannot load the font ") + path + ": " + cairo_status_to_string(status));
  }
  return f;
}

}  // namespace

PictureFonts::PictureFonts() {
  regular_ = load(REGRID2X_FONT_REGULAR);
  try {
    bold_ = load(REGRID2X_FONT_BOLD);
  } catch (...) {
    cairo_font_face_destroy(regular_);
    throw;
  }
}

PictureFonts::~PictureFonts() {
  cairo_font_face_destroy(regular_);
  cairo_font_face_destroy(bold_);
}

}  // namespace regrid2x::check
