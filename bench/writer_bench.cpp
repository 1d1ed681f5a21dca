// The three fine writers, against writing the same bytes from a prepared
// buffer with plain write calls.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/makename.h"
#include "io/writer/writefine.h"
#include "sample.h"

namespace {

namespace fs = std::filesystem;
using namespace regrid2x;

// The bytes of the three fine files: 262,144 lines of 72, 262,400 and
// 263,168 lines of 36.
constexpr std::int64_t fine_state_bytes = 262144 * 72 + 262400 * 36 + 263168 * 36;
// 18874368 + 9446400 + 9474048 bytes; both benchmarks report their throughput from this sum, so a
// changed line format must change it too.
static_assert(fine_state_bytes == 37794816);

const fs::path& out_folder() {
  static const fs::path p = [] {
    const fs::path d = bench_support::sample_folder() / "out";
    fs::create_directories(d);
    return d;
  }();
  return p;
}

// Writes the three files under relative names, so the caller must have made out_folder the current
// directory first.
void write_state() {
  const Fields& a = bench_support::regridded_sample();
  writefine(makename('f', 1, 2, 3, "hr"), makename('u', 1, 2, 3, "hr"), makename('w', 1, 2, 3, "hr"), a.X2, a.Z2,
            a.X_U2, a.Z_W2, a.TEMP2, a.ALPHA2, a.PRESS2, a.MU2, a.U2, a.W2);
}

void BM_WriteFine(benchmark::State& state) {
  const fs::path here = fs::current_path();
  fs::current_path(out_folder());
  for (auto _ : state) write_state();
  fs::current_path(here);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fine_state_bytes);
}
BENCHMARK(BM_WriteFine)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WritePreparedBaseline(benchmark::State& state) {
  const fs::path here = fs::current_path();
  fs::current_path(out_folder());
  // One run of the real writers before the timed loop leaves the files whose bytes are then read
  // back, so the baseline writes the same content.
  write_state();
  std::string content[3];
  const char* names[3] = {"f123hr", "u123hr", "w123hr"};
  for (int f = 0; f < 3; ++f) {
    std::ifstream in(names[f], std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    content[f] = s.str();
  }
  for (auto _ : state) {
    for (int f = 0; f < 3; ++f) {
      // O_TRUNC empties the file left by the iteration before, so each pass writes it anew from
      // offset zero.
      const int fd = ::open(names[f], O_RDWR | O_CREAT | O_TRUNC, 0666);
      const std::string& c = content[f];
      for (std::size_t at = 0; at < c.size();) {
        // At most 262144 bytes go into one call: the first file, 18874368 bytes, takes 72 calls if
        // none is cut short, and a short write just moves the offset by what was taken.
        const std::size_t n = std::min<std::size_t>(c.size() - at, 1 << 18);
        const ssize_t w = ::write(fd, c.data() + at, n);
        if (w <= 0) break;
        at += static_cast<std::size_t>(w);
      }
      ::close(fd);
    }
  }
  fs::current_path(here);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fine_state_bytes);
}
BENCHMARK(BM_WritePreparedBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
