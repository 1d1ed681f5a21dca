// A sum of doubles without rounding on the way: the exact sum held as
// non-overlapping partials (Shewchuk's adaptive summation, as Python's
// math.fsum keeps it), rounded once at the end.
#pragma once

#include <vector>

namespace regrid2x::diff {

class ExactSum {
 public:
  // x finite.
  void add(double x);
  // The exact sum, correctly rounded; +-inf where it lies beyond the
  // largest double.
  double value() const;

 private:
  std::vector<double> partials_;  // increasing in magnitude, none overlapping
  // The partials overflowed on the way: the sum kept in long double, whose
  // range no sum of doubles leaves, instead.
  bool overflowed_ = false;
  long double wide_ = 0;
};

}  // namespace regrid2x::diff
