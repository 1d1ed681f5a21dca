// Writing the picture as a PNG file, with libpng.
#pragma once

#include <string>

#include "check/outputfile.h"

namespace regrid2x::check {

// Writes the rows of an RGB24 image (cairo's: one 32-bit 0x00RRGGBB word a
// pixel, `stride` bytes a row) to out as an 8-bit RGB PNG.  Returns what went
// wrong, or an empty string.  The same pixels give the same bytes.
std::string write_png(OutputFile& out, const unsigned char* data, int width, int height, int stride);

}  // namespace regrid2x::check
