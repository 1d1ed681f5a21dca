// scitext over the values of a realistic fine state, against
// std::to_chars (scientific, 4 digits) reformatted to the 11 characters.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "numbers/scitext.h"
#include "sample.h"

namespace {

// Every value the fine writers render, coordinates included.
const std::vector<double>& fine_values() {
  static const std::vector<double> values = [] {
    const regrid2x::Fields& a = bench_support::regridded_sample();
    std::vector<double> v;
    for (const regrid2x::FieldArray* f : {&a.TEMP2, &a.ALPHA2, &a.PRESS2, &a.MU2, &a.U2, &a.W2})
      v.insert(v.end(), f->data(), f->data() + f->size());
    for (const regrid2x::CoordArray* c : {&a.X2, &a.Z2, &a.X_U2, &a.Z_W2})
      v.insert(v.end(), c->data(), c->data() + c->size());
    return v;
  }();
  return values;
}

void per_value(benchmark::State& state) {
  const double n = static_cast<double>(fine_values().size());
  state.counters["s/value"] = benchmark::Counter(n * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Renders every value into a buffer of lines, as the fine writers do.
template <class Render>
void render_all(benchmark::State& state, Render render) {
  const auto& values = fine_values();
  std::vector<char> out(12 * 4096);
  for (auto _ : state) {
    std::size_t at = 0;
    for (double v : values) {
      render(v, out.data() + at);
      at = at + 12 == out.size() ? 0 : at + 12;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  per_value(state);
}

void BM_SciText(benchmark::State& state) {
  render_all(state, [](double v, char* out) { regrid2x::scitext(v, out); });
}
BENCHMARK(BM_SciText)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: finite values only need the rearrangement of
// "d.dddde+dd" into the sign position and the 11 columns.
void to_chars_text(double v, char* out) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 4);
  out[0] = std::signbit(v) ? '-' : ' ';
  std::memcpy(out + 1, buf, 6);
  const std::size_t digits = static_cast<std::size_t>(r.ptr - buf) - 8;
  if (digits == 2) {
    out[7] = 'E';
    std::memcpy(out + 8, buf + 7, 3);
  } else {
    out[7] = buf[7];
    std::memcpy(out + 8, buf + 8, 3);
  }
}

void BM_ToCharsBaseline(benchmark::State& state) { render_all(state, to_chars_text); }
BENCHMARK(BM_ToCharsBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
