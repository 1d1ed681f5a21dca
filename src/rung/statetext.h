// The text of a state's files as the companions write them: the coarse
// files in the shortest text of each value, the fine ones as regrid2x
// writes them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "fields/fields.h"
#include "fields/statefiles.h"
#include "io/text/finetext.h"
#include "output/outcome.h"
#include "output/outputfile.h"

namespace regrid2x {

// The coarse state file `file` of a (with w_extra, the W file's value after
// W): one line per point, in the order the coarse readers read them, x and
// z, then its fields (and W's extra value), each the shortest decimal that
// reads back as the same double (-0 keeps its sign), NaN and the
// infinities as NaN, Inf and -Inf, which the free-form reader and a
// compiler runtime's list-directed reader both take.  Into out, opened.
// One value of a coarse file's line, as write_coarse_text writes it.
void append_coarse_value_text(std::string& text, double v);

Outcome write_coarse_text(OutputFile& out, const StateFile& file, const Fields& a, const FieldArray& w_extra);
// The same text, block by block, to take (which says whether to go on):
// for a reader of the text in memory, its fingerprint.
using TextBlocks = std::function<bool(std::string_view block)>;
void coarse_text_blocks(const StateFile& file, const Fields& a, const FieldArray& w_extra, const TextBlocks& take);

// The fine file of layout, byte for byte as regrid2x writes it: the same
// text kernel, on threads of its own when more than one are given (the
// same bytes whatever their number).  Into out, opened.
Outcome write_fine_text(OutputFile& out, const FineLayout& layout, int threads = 1);
// The lines of layout's columns (i_first..i_last) as regrid2x writes them,
// into memory, in regrid2x's floating-point mode on this thread: a part of
// a fine file's text, which parts of whole columns make in order.
std::string fine_text(const FineLayout& part);

// The fine file of layout in the lines regrid2x writes, each value the
// shortest text that reads back as it, as the coarse files have it: a
// climb of several rungs then rounds once.  Into out, opened.
Outcome write_exact_fine_text(OutputFile& out, const FineLayout& layout);

}  // namespace regrid2x
