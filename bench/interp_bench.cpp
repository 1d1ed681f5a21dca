// The six applications of the regridding plan, per fine node.
#include <benchmark/benchmark.h>

#include "base/fpmode.h"
#include "regrid/interpfields.h"
#include "sample.h"

namespace {

void BM_InterpFields(benchmark::State& state) {
  regrid2x::Fields& a = bench_support::regridded_sample();
  // Six applications, four of them over 264708 nodes, make 1586964 nodes per iteration.
  const double nodes = 4 * 264708 + 264450 + 263682;
  // The mode is set after the sample is built, outside the timed loop, and put back below so that
  // later benchmarks keep theirs.
  const unsigned mode = regrid2x::set_flush_to_zero();
  for (auto _ : state) {
    regrid2x::interpfields(a);
    benchmark::DoNotOptimize(a.W2.data());
  }
  regrid2x::restore_fp_mode(mode);
  state.counters["s/node"] = benchmark::Counter(nodes * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InterpFields)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
