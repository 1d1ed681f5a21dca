#include "drawing/pngfile.h"

#include <cairo.h>
#include <png.h>

#include <csetjmp>

#include "drawing/canvas.h"

namespace regrid2x {
namespace {

// libpng reports a failure by a long jump out of its calls; what failed is
// kept in the output first.  Nothing with a destructor lives across the
// jump.
void write_data(png_structp png, png_bytep data, png_size_t length) {
  if (!static_cast<OutputFile*>(png_get_io_ptr(png))->write(data, length).done()) png_error(png, "write failed");
}

void flush_data(png_structp) {}

// libpng's own handlers would print its messages on standard error before
// the companion's one line: its failure jumps back to encode, its warnings are
// dropped (the image is made by this program, in a form libpng takes).
[[noreturn]] void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

// Returns true when the whole image was written.
bool encode(png_structp png, png_infop info, const unsigned char* data, int width, int height, int stride) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The panels are runs of equal pixels (blocks of 2, 6 or 12), the rest
  // white: plain deflate at level 3 without a filter finds those runs and
  // gave the smallest file for the least time of every filter, strategy and
  // level tried on the sample state (the default search over every filter
  // at level 6 takes several times as long).
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  // cairo's words in memory order, little-endian: blue, green, red, unused.
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int r = 0; r < height; ++r) {
    png_write_row(png, const_cast<png_bytep>(data + static_cast<std::ptrdiff_t>(r) * stride));
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

Outcome write_png(OutputFile& out, const unsigned char* data, int width, int height, int stride) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (png == nullptr) return Outcome::failed("out of memory");
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return Outcome::failed("out of memory");
  }
  png_set_write_fn(png, &out, write_data, flush_data);
  const bool done = encode(png, info, data, width, height, stride);
  png_destroy_write_struct(&png, &info);
  if (done) return {};
  // A failed write says why; anything else is the encoder's.
  if (!out.written().done()) return out.written();
  return Outcome::failed("the PNG encoder failed");
}

Outcome write_canvas(Canvas& c, const std::string& path, int width, int height) {
  cairo_surface_flush(c.surface());
  require_success(cairo_status(c.context()));
  OutputFile out(path);
  if (!out.opened().done()) return out.opened();
  if (Outcome written = write_png(out, cairo_image_surface_get_data(c.surface()), width, height,
                                  cairo_image_surface_get_stride(c.surface()));
      !written.done()) {
    return written;
  }
  return out.finish();
}

}  // namespace regrid2x
