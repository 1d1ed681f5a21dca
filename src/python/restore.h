// A Dataset's state, as regrid2x-restart reads it from the NetCDF file that
// xarray makes of it (in memory): regridded as regrid2x regrids it, or
// written back as restart writes it.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "python/statefile.h"

namespace regrid2x::python {

// The fine state of the coarse state in image, held first to restart's
// rules (with restart's words and status; w_extra as --w-extra): each fine
// file's variables with the values that the text regrid2x writes for them
// reads back as, and that text's SHA-256.  The coarse values are those
// regrid2x reads from the files restart writes.
std::array<FileValues, 3> regrid_image(std::string& image, const std::optional<double>& w_extra);

// The three files of the state in image (fine or coarse) at paths, by
// restart's rules and writer: the same bytes, refusals and statuses, whole
// or not at all, an existing file replaced only with force.
void write_image_state(std::string& image, bool fine, const std::array<std::string, 3>& paths, bool force,
                       const std::optional<double>& w_extra);

}  // namespace regrid2x::python
