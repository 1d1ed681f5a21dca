// The colour scales of the picture, and the finite range they are made
// from.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "drawing/colours.h"
#include "fields/fields.h"

namespace regrid2x {

// A scale of values onto [0, 1] (sequential) or [-1, 1] (diverging, from
// -hi to hi).  With open ends, values beyond the scale lie in the picture
// and are drawn in the end colours; the colour bar marks the ends open.
struct Scale {
  double lo, hi;
  bool diverging;
  bool open = false;
  double at(double v) const {
    // A diverging scale of no width keeps the sign of what lies beyond it.
    if (diverging) return hi == 0 ? (v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0) : v / hi;
    return hi == lo ? 0.5 : (v - lo) / (hi - lo);
  }
  // A NaN is black on every scale, a degenerate one too.
  Pixel colour(double v) const {
    if (std::isnan(v)) return nan_colour;
    return diverging ? regrid2x::diverging(at(v)) : sequential(at(v));
  }
};

// The least and greatest finite value of a field at the given indices,
// over however many windows are seen; 0 and 0 when none is finite.
class FiniteRange {
 public:
  void see(const FieldArray& f, const std::vector<int>& cols, const std::vector<int>& rows) {
    for (int k : rows) {
      for (int i : cols) {
        const double value = f(i, k);
        if (!std::isfinite(value)) continue;
        lo_ = std::min(lo_, value);
        hi_ = std::max(hi_, value);
      }
    }
  }
  bool any() const { return lo_ <= hi_; }
  double lo() const { return any() ? lo_ : 0; }
  double hi() const { return any() ? hi_ : 0; }

 private:
  double lo_ = std::numeric_limits<double>::infinity();
  double hi_ = -std::numeric_limits<double>::infinity();
};

// Symmetric around 0 at the quantile of the finite |v| of field at the given
// indices, so that at most 1 - quantile of them lie beyond it; open when
// some do.
Scale quantile_scale(const FieldArray& field, const std::vector<int>& cols, const std::vector<int>& rows,
                     double quantile);

// Symmetric around 0 out to the largest finite |v| of the fields seen.
Scale symmetric_scale(const FiniteRange& range);

// A field's scale from its finite range: a velocity's (signed_values)
// symmetric around 0, any other's from its least to its greatest.
Scale field_scale(const FiniteRange& range, bool signed_values);

// A close-up's scale, from the values it shows alone: a velocity's
// symmetric around 0 when they hold both signs, else from their least to
// their greatest, so that a window of one sign is not one flat colour.
Scale close_up_scale(const FiniteRange& range, bool signed_values);

// The round values (steps of 1, 2 or 5 times a power of ten) within
// [lo, hi], three to seven of them where the scale has a width.
std::vector<double> round_ticks(double lo, double hi);

}  // namespace regrid2x
