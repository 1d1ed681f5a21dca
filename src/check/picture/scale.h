// The colour scales of the picture, and the finite range they are made
// from.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "check/picture/colours.h"
#include "fields/fields.h"

namespace regrid2x::check {

// A scale of values onto [0, 1] (sequential) or [-1, 1] (diverging).
struct Scale {
  double lo, hi;
  bool diverging;
  double at(double v) const {
    if (diverging) return hi == 0 ? 0.0 : v / hi;
    return hi == lo ? 0.5 : (v - lo) / (hi - lo);
  }
  // A NaN is black on every scale, a degenerate one too.
  Pixel colour(double v) const {
    if (std::isnan(v)) return nan_colour;
    return diverging ? check::diverging(at(v)) : sequential(at(v));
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

}  // namespace regrid2x::check
