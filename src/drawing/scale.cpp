#include "drawing/scale.h"

#include <algorithm>
#include <cmath>

namespace regrid2x {

Scale quantile_scale(const FieldArray& f, const std::vector<int>& cols, const std::vector<int>& rows, double q) {
  std::vector<double> magnitudes;
  magnitudes.reserve(cols.size() * rows.size());
  for (const int k : rows) {
    for (const int i : cols) {
      const double v = std::fabs(f(i, k));
      if (std::isfinite(v)) magnitudes.push_back(v);
    }
  }
  if (magnitudes.empty()) return {0, 0, true};
  // The smallest magnitude with at most 1 - q of them above it.
  const auto n = magnitudes.size();
  const auto at = std::min(n - 1, static_cast<std::size_t>(std::ceil(q * static_cast<double>(n))) - 1);
  std::nth_element(magnitudes.begin(), magnitudes.begin() + static_cast<std::ptrdiff_t>(at), magnitudes.end());
  const double edge = magnitudes[at];
  const double largest = *std::max_element(magnitudes.begin() + static_cast<std::ptrdiff_t>(at), magnitudes.end());
  return {0, edge, true, largest > edge};
}

Scale symmetric_scale(const FiniteRange& r) { return {0, std::max(-r.lo(), r.hi()), true}; }

Scale field_scale(const FiniteRange& r, bool signed_values) {
  return signed_values ? symmetric_scale(r) : Scale{r.lo(), r.hi(), false};
}

Scale close_up_scale(const FiniteRange& r, bool signed_values) {
  return field_scale(r, signed_values && r.lo() < 0 && r.hi() > 0);
}

std::vector<double> round_ticks(double lo, double hi) {
  if (!(hi > lo)) return {lo};
  const auto ticks_at = [&](double step) {
    std::vector<double> ticks;
    for (double n = std::ceil(lo / step); n * step <= hi; n += 1) {
      const double v = n * step;
      ticks.push_back(v == 0 ? 0.0 : v);  // no -0
    }
    return ticks;
  };
  // The finest step of 1, 2 or 5 x 10^n that leaves at most seven ticks,
  // starting from a power of ten finer than any that could.
  double power = std::pow(10.0, std::floor(std::log10(hi - lo)) - 2);
  for (;;) {
    for (const double m : {1.0, 2.0, 5.0}) {
      std::vector<double> ticks = ticks_at(m * power);
      if (ticks.size() <= 7) return ticks;
    }
    power *= 10;
  }
}

}  // namespace regrid2x
