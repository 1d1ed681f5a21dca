// How long a netCDF-3 file must be, as its header describes it.  The
// library reads what lies past the end of a classic file as zeros without a
// word, so a copy cut short would restart as zeros; its header, a small
// public format, says where the last variable's data ends.
#pragma once

#include <cstdint>
#include <optional>

namespace regrid2x {

// For a netCDF-3 file (classic, 64-bit offset or 64-bit data) open as fd:
// the end of the last variable's data that its header declares, in bytes
// from the start (the last record's, for record variables).  None for any
// other file, for a header that is not whole (the library refuses those
// itself), and for a file in streaming mode, whose record count is its
// length.  Reads the header alone, never the data.
std::optional<std::uint64_t> classic_extent(int fd);

}  // namespace regrid2x
