// The three standard descriptors of a run.
#pragma once

namespace regrid2x {

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed, so that no
// file the run opens later takes one of their numbers: a diagnostic for a
// closed standard error would otherwise land in a coarse file.  A closed
// standard input then reads as an empty one.
void open_closed_standard_descriptors();

}  // namespace regrid2x
