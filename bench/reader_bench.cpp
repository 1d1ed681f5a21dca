// Reading the three coarse files, against std::from_chars on the same
// numbers already split into strings in memory.
#include <benchmark/benchmark.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/makename.h"
#include "io/reader/readcoarse.h"
#include "sample.h"

namespace {

using namespace regrid2x;
namespace fs = std::filesystem;

// The numbers in f123, u123 and w123 together; the baseline checks its token count against this,
// so both s/number rates divide by the same amount.
constexpr double numbers_per_state = 854400;

// The arrays are allocated and the names formed once, outside the timed loop, so an iteration only
// reads the three files into the same arrays again.
void BM_ReadCoarse(benchmark::State& state) {
  Fields a;
  allocfields(a);
  const fs::path here = fs::current_path();
  // The names are relative, so the process works inside the sample folder while it reads; the
  // former folder is put back for the benchmarks that follow.
  fs::current_path(bench_support::sample_folder());
  const NameField f = makename('f', 1, 2, 3, ""), u = makename('u', 1, 2, 3, ""), w = makename('w', 1, 2, 3, "");
  for (auto _ : state) {
    readcoarse(f, u, w, a.TEMP, a.ALPHA, a.PRESS, a.MU, a.U, a.W);
    benchmark::DoNotOptimize(a.W.data());
  }
  fs::current_path(here);
  state.counters["s/number"] = benchmark::Counter(numbers_per_state * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadCoarse)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FromCharsBaseline(benchmark::State& state) {
  std::vector<std::string> numbers;
  for (const char* name : {"f123", "u123", "w123"}) {
    std::ifstream in(bench_support::sample_folder() / name);
    std::string token;
    while (in >> token) numbers.push_back(token);
  }
  // A different count would falsify the per-number rate, so the benchmark is then skipped with an
  // error before its loop starts.
  if (numbers.size() != static_cast<std::size_t>(numbers_per_state)) {
    state.SkipWithError("unexpected number count");
    return;
  }
  for (auto _ : state) {
    double sum = 0;
    for (const std::string& s : numbers) {
      double v;
      std::from_chars(s.data(), s.data() + s.size(), v);
      // The sum gives each parsed value a use, so that the compiler cannot drop the conversions.
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["s/number"] = benchmark::Counter(numbers_per_state * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FromCharsBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
