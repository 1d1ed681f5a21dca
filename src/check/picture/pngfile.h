// Writing the picture as a PNG file, with libpng.
#pragma once

#include "check/output/outputfile.h"

namespace regrid2x::check {

// Writes the rows of an RGB24 image (cairo's: one 32-bit 0x00RRGGBB word a
// pixel, `stride` bytes a row) to out as an 8-bit RGB PNG, out opened.  The
// same pixels give the same bytes.
Outcome write_png(OutputFile& out, const unsigned char* data, int width, int height, int stride);

}  // namespace regrid2x::check
