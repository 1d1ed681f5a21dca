// Values of a state drawn at random: smooth ones, and with extremes, now
// and then one that arithmetic treats on its own terms (NaN, the infinities, -0,
// subnormals, values near the largest double).
#pragma once

#include <cstdint>
#include <iterator>
#include <limits>
#include <random>

namespace testing_support {

inline double state_value(std::mt19937_64& random, bool extremes, unsigned one_in = 17) {
  const double smooth = std::uniform_real_distribution<double>(-2.0, 2.0)(random);
  if (!extremes || random() % one_in != 0) return smooth;
  constexpr double values[] = {std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               -0.0,
                               4e-320,
                               -2.5e-310,
                               1.7e308,
                               -1.79e308};
  return values[random() % std::size(values)];
}

}  // namespace testing_support
