// Writing the picture as a PNG file, with libpng.
#pragma once

#include <string>

#include "output/outputfile.h"

namespace regrid2x {

// Writes the rows of an RGB24 image (cairo's: one 32-bit 0x00RRGGBB word a
// pixel, `stride` bytes a row) to out as an 8-bit RGB PNG, out opened.  The
// same pixels give the same bytes.
Outcome write_png(OutputFile& out, const unsigned char* data, int width, int height, int stride);

class Canvas;
// The canvas, drawn, into the file at path as PNG, through the output
// writer.  Raises cairo's failure as the NotDone that the picture returns.
Outcome write_canvas(Canvas& canvas, const std::string& path, int width, int height);

}  // namespace regrid2x
