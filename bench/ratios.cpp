#include "ratios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench_support {
namespace {

class Collector : public benchmark::ConsoleReporter {
 public:
  // Real time per iteration, in each benchmark's unit: the median of the
  // repetitions, or the single run.
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (single || median) seconds[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int run_with_ratios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  // Medians of nine repetitions, the benchmarks interleaved at random so that
  // drift hits subject and baseline alike, unless asked otherwise: the
  // machines are shared.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=9";
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  bool given = false;
  for (int a = 1; a < argc; ++a) given = given || std::string(argv[a]).starts_with("--benchmark_repetitions");
  if (!given) {
    args.push_back(repetitions.data());
    args.push_back(interleaving.data());
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  int missed = 0, compared = 0;
  std::printf("\n");
  for (const Ratio& r : ratios) {
    const auto s = collector.seconds.find(r.subject);
    const auto b = collector.seconds.find(r.baseline);
    if (s == collector.seconds.end() || b == collector.seconds.end()) continue;
    const double ratio = r.at_most ? s->second / b->second : b->second / s->second;
    const bool met = r.at_most ? ratio <= r.target : ratio >= r.target;
    missed += met ? 0 : 1;
    ++compared;
    std::printf("%-40s %6.2f x  (target %s %.2f x)  %s\n", r.label.c_str(), ratio, r.at_most ? "<=" : ">=", r.target,
                met ? "met" : "MISSED");
  }
  if (compared > 0)
    std::printf("%d of %d targets met%s\n", compared - missed, compared, missed > 0 ? ": some MISSED" : "");
  return 0;
}

}  // namespace bench_support
