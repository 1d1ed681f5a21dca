#include "drawing/fonts.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

namespace regrid2x {
namespace {

// The library lives to the end of the process: cairo may keep a face in its
// cache after the picture is done.  Null, with error set, when it cannot be
// started.
FT_Library freetype(FT_Error& error) {
  static FT_Error start_error = 0;
  static const FT_Library library = [] {
    FT_Library l = nullptr;
    start_error = FT_Init_FreeType(&l);
    return start_error == 0 ? l : nullptr;
  }();
  error = start_error;
  return library;
}

void done_face(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

Outcome cannot_load(const char* path, const std::string& why) {
  return Outcome::failed(std::string("cannot load the font ") + path + ": " + why);
}

// cairo's face of the font file at path into face_of; the FreeType face is
// released with it.
Outcome load_face(const char* path, cairo_font_face_t*& face_of) {
  // Said plainly for a missing or unreadable file, which FreeType's error
  // does not tell apart.
  if (::access(path, R_OK) != 0) return cannot_load(path, std::strerror(errno));
  FT_Error start_error = 0;
  const FT_Library library = freetype(start_error);
  if (library == nullptr) return Outcome::failed("cannot start FreeType: error " + std::to_string(start_error));
  FT_Face face = nullptr;
  if (const FT_Error e = FT_New_Face(library, path, 0, &face); e != 0) {
    const char* why = FT_Error_String(e);
    return cannot_load(path, why != nullptr ? why : "FreeType error " + std::to_string(e));
  }
  cairo_font_face_t* f = cairo_ft_font_face_create_for_ft_face(face, 0);
  static const cairo_user_data_key_t key{};
  cairo_status_t status = cairo_font_face_status(f);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_font_face_set_user_data(f, &key, face, done_face);
  if (status != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(f);
    FT_Done_Face(face);
    return cannot_load(path, cairo_status_to_string(status));
  }
  face_of = f;
  return {};
}

}  // namespace

Outcome PictureFonts::load() {
  if (Outcome regular = load_face(REGRID2X_FONT_REGULAR, regular_); !regular.done()) return regular;
  return load_face(REGRID2X_FONT_BOLD, bold_);
}

PictureFonts::~PictureFonts() {
  cairo_font_face_destroy(regular_);
  cairo_font_face_destroy(bold_);
}

Outcome draw_with_fonts(const std::function<Outcome(const PictureFonts&)>& draw) {
  // No image is made when a font cannot be loaded.
  PictureFonts fonts;
  if (Outcome loaded = fonts.load(); !loaded.done()) return loaded;
  try {
    return draw(fonts);
  } catch (const std::bad_alloc&) {
    return Outcome::failed(std::strerror(ENOMEM));
  } catch (const NotDone& n) {
    return n;
  }
}

}  // namespace regrid2x
