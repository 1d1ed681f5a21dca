// The text of the state files written back from a NetCDF file.
#pragma once

#include <string>

#include "fields/fields.h"
#include "fields/statefiles.h"
#include "io/text/finetext.h"
#include "output/outcome.h"
#include "output/outputfile.h"

namespace regrid2x::restart {

// The coarse state file `file` of a (with w_extra, the W file's value after
// W): one line per point, in the order the coarse readers read them, x and
// z, then its fields (and W's extra value), each the shortest decimal that
// reads back as the same double (-0 keeps its sign), NaN and the
// infinities as NaN, Inf and -Inf, which the free-form reader and a
// compiler runtime's list-directed reader both take.  Into out, opened.
// One value of a coarse file's line, as write_coarse_text writes it.
void append_coarse_value_text(std::string& text, double v);

Outcome write_coarse_text(OutputFile& out, const StateFile& file, const Fields& a, const FieldArray& w_extra);

// The fine file of layout, byte for byte as regrid2x writes it: the same
// text kernel.  Into out, opened.
Outcome write_fine_text(OutputFile& out, const FineLayout& layout);

}  // namespace regrid2x::restart
