#include "diff/result/exactsum.h"

#include <cmath>
#include <utility>

namespace regrid2x::diff {

void ExactSum::add(double x) {
  wide_ += x;
  if (overflowed_) return;
  // Each partial p and x become their rounded sum hi and its exact error
  // lo (two-sum: hi + lo == p + x exactly, where hi does not overflow).
  std::size_t kept = 0;
  for (double p : partials_) {
    if (std::fabs(x) < std::fabs(p)) std::swap(x, p);
    const double hi = x + p;
    if (std::isinf(hi)) {
      overflowed_ = true;
      return;
    }
    const double lo = p - (hi - x);
    if (lo != 0) partials_[kept++] = lo;
    x = hi;
  }
  partials_.resize(kept);
  if (x != 0) partials_.push_back(x);
}

double ExactSum::value() const {
  if (overflowed_) return static_cast<double>(wide_);
  if (partials_.empty()) return 0;
  // From the largest partial down, until a sum rounds: then the next
  // partial's sign says whether the halfway case rounds up or down.
  std::size_t n = partials_.size();
  double hi = partials_[--n], lo = 0;
  while (n > 0) {
    const double x = hi, y = partials_[--n];
    hi = x + y;
    const double yr = hi - x;
    lo = y - yr;
    if (lo != 0) break;
  }
  if (n > 0 && ((lo < 0 && partials_[n - 1] < 0) || (lo > 0 && partials_[n - 1] > 0))) {
    const double y = lo * 2, x = hi + y;
    if (y == x - hi) hi = x;
  }
  return hi;
}

}  // namespace regrid2x::diff
