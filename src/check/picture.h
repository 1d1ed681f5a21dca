// The picture of a check (--png): for each field the coarse field, the fine
// field and the round-trip difference, with close-ups of the seam and of the
// lower-left corner, drawn cell by cell with cairo.
#pragma once

#include <string>

#include "check/figures.h"
#include "check/finestate.h"
#include "fields/fields.h"

namespace regrid2x::check {

struct PictureInput {
  const Fields& coarse;    // the coarse fields as read, and the coordinates of both grids
  const FineState& fine;   // the fine fields as the fine files hold them
  const Figures& figures;  // the round-trip differences
  std::string title;
};

// Draws the picture and writes it to path as PNG.  Returns what went wrong,
// or an empty string.  The same input gives the same bytes.
std::string draw_picture(const std::string& path, const PictureInput& in);

}  // namespace regrid2x::check
