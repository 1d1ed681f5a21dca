// The steps of a run, each callable on its own: regrid2x takes them in
// order (run.cpp), and regrid2x-check, the benchmarks and the tests call the
// same ones.  Every step expects the floating-point mode of a run
// (set_flush_to_zero) and ends the process on a failure, as in a run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/namefield.h"
#include "base/stateid.h"
#include "fields/fields.h"
#include "io/files/openfile.h"
#include "io/reader/filesource.h"

namespace regrid2x {

// The names of the three files of a state, F, U and W.
struct StateNames {
  NameField F, U, W;
};

// makename for f, u and w in that order (each warning as it is formed).
StateNames name_state(std::int32_t N1, std::int32_t N2, std::int32_t N3, std::string_view suffix);
// The same for a state on its grid (its digits 0..9: no warning).
StateNames name_state(const StateId& state);

// The coarse files into the interiors of the coarse fields; opened as a run
// opens them, or for inspection (nothing created, nothing written).  A file
// with a tap is read to its end, every byte shown to the tap.  With
// W_EXTRA, the W file's value after W on each line is kept there.
void read_coarse_state(const StateNames& coarse, Fields& a, OpenFor purpose = OpenFor::Input,
                       const std::array<ByteTap*, 3>& taps = {}, FieldArray* W_EXTRA = nullptr);

// The fine files into the interiors of the fine fields, as they stand,
// opened as the coarse ones are; taps as for the coarse files.
void read_fine_state(const StateNames& fine, Fields& a, OpenFor purpose, const std::array<ByteTap*, 3>& taps = {});

// The coordinates of both grids and the boundary layer of the coarse
// fields: all that the plan's sweeps read besides the coarse values.
void prepare_regrid(Fields& a);

// The fine fields from the coarse ones: prepare_regrid, then each fine
// field by the plan.
void regrid_state(Fields& a);

// The three fine files from the fine fields.
void write_fine_state(const StateNames& fine, const Fields& a);

}  // namespace regrid2x
