// The first point of a fine file whose value is not a fresh regrid's: what
// the simulation would read otherwise, as against a file whose text alone
// differs (another spelling, a blank at a line end).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "check/result/finestate.h"
#include "fields/statefiles.h"
#include "io/text/comparefine.h"
#include "io/text/finetext.h"

namespace regrid2x::check {

struct ValueDifference {
  std::size_t line = 0;  // from 1
  // The field whose value differs; none for the line's x or z.
  std::optional<StateField> field;
  char coordinate = 0;  // without a field: 'x' or 'z'
  // "TEMP", "x".
  std::string column() const;
  int i = 0, k = 0;
  double x = 0, z = 0;
  double expected = 0;  // the value a fresh regrid's text gives
  double found = 0;     // the value the file gives
};

// The value that a fine file's reader takes from a fresh regrid's text of
// v (its eleven characters, read by the free-form rules).
double value_of_fine_text(double v);

// From the first line that differs of fine file n on, laid out as layout
// (on the fresh regrid's arrays), the first point at which a field of found
// holds another value than the fresh regrid's text reads as (NaN and NaN
// alike), or, on that first line, its x or z does (as its found text reads);
// none when every value is the text's.  Only the lines from the first that
// differs are looked at, each rendered afresh.
std::optional<ValueDifference> first_value_difference(const FineLayout& layout, std::size_t n, const FineState& found,
                                                      const LineDifference& first);

}  // namespace regrid2x::check
