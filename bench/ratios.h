// Runs the registered benchmarks and prints, after them, the ratio of each
// benchmark to its baseline measured in the same run.
#pragma once

#include <string>
#include <vector>

namespace bench_support {

struct Ratio {
  std::string subject;   // benchmark name
  std::string baseline;  // benchmark name
  std::string label;     // what the ratio says
  double target;         // the target for subject / baseline
  bool at_most;          // true: ratio <= target; false: baseline / subject >= target
};

int run_with_ratios(int argc, char** argv, const std::vector<Ratio>& ratios);

}  // namespace bench_support
