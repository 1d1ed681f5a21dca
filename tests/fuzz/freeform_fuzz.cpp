// Any bytes as a coarse file: the free-form reader gives values or one of
// its failures (end of file, syntax, conversion), never a crash or a hang,
// and the same with a buffer so small that every entry straddles a refill,
// and the same again when some values are marked unused (except those
// values themselves).
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/fail.h"
#include "io/reader/freeform.h"

namespace {

using regrid2x::Error;

struct Failed {
  Error e;
};

[[noreturn]] void throw_failure(Error e) { throw Failed{e}; }

struct Outcome {
  std::vector<std::uint64_t> bits;  // every record's values, in order
  int error = 0;
};

Outcome read_all(int fd, std::size_t record, std::size_t capacity, std::uint32_t unused) {
  Outcome o;
  if (::lseek(fd, 0, SEEK_SET) != 0) std::abort();
  regrid2x::FreeFormReader in(fd, 1, "fuzz", capacity);
  std::vector<double> held(record, 0.0);
  try {
    for (int r = 0; r < 64; ++r) {
      in.readrecord(held, unused);
      for (std::size_t j = 0; j < record; ++j) {
        if ((unused >> j) & 1) continue;
        const double v = held[j];
        o.bits.push_back(std::isnan(v) ? 0x7FF8000000000000u : std::bit_cast<std::uint64_t>(v));
      }
    }
  } catch (const Failed& f) {
    o.error = static_cast<int>(f.e);
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  regrid2x::set_failure_hook(throw_failure);
  const std::size_t record = 1 + data[0] % 6;
  const std::size_t small = 1 + (data[0] >> 3) % 7;
  static const int fd = ::memfd_create("fuzz", 0);
  if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) std::abort();
  if (size > 1 && ::write(fd, data + 1, size - 1) != static_cast<ssize_t>(size - 1)) std::abort();
  const std::uint32_t unused = (data[0] >> 6) == 3 ? 0b1011 : (data[0] >> 6) == 2 ? 0b011 : 0;
  const Outcome large = read_all(fd, record, regrid2x::FreeFormReader::default_capacity, unused);
  const Outcome tiny = read_all(fd, record, small, unused);
  const Outcome all = read_all(fd, record, regrid2x::FreeFormReader::default_capacity, 0);
  if (large.error != 0 && large.error != 24 && large.error != 59 && large.error != 64) std::abort();
  if (large.bits != tiny.bits || large.error != tiny.error) std::abort();
  // Marking values unused changes nothing else.
  if (all.error != large.error) std::abort();
  std::vector<std::uint64_t> projected;
  for (std::size_t n = 0; n < all.bits.size(); ++n) {
    if (((unused >> (n % record)) & 1) == 0) projected.push_back(all.bits[n]);
  }
  if (projected != large.bits) std::abort();
  return 0;
}
