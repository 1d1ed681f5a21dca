// Reading a whole file of free-form records into fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "io/freeform.h"
#include "io/openfile.h"

namespace regrid2x {

// Bit j of a record's unused mask marks value j as one that is read and
// checked but never stored.
constexpr std::uint32_t unused_value(int j) { return std::uint32_t{1} << j; }
// Every record of the state files starts with x and z.
inline constexpr std::uint32_t x_and_z = unused_value(0) | unused_value(1);  // 0b11

// Calls store(i, k, held) for every record that in reads, i from i_first
// to i_last and, within it, k from k_first to k_last.  The holding places
// start at zero and keep their value under a null or a slash.  Ends the run
// on any failure, naming unit and the file.
template <std::size_t N, class Store>
void read_records(FreeFormReader& in, std::uint32_t unused, int i_first, int i_last, int k_first,
                  int k_last, Store store) {
  std::array<double, N> held{};
  for (int i = i_first; i <= i_last; ++i) {
    for (int k = k_first; k <= k_last; ++k) {
      in.readrecord(held, unused);
      store(i, k, held);
    }
  }
}

// The same from an open file.
template <std::size_t N, class Store>
void read_records(const OpenFile& file, int unit, std::uint32_t unused, int i_first, int i_last,
                  int k_first, int k_last, Store store) {
  FreeFormReader in(file.fd, unit, file.file);
  read_records<N>(in, unused, i_first, i_last, k_first, k_last, store);
}

}  // namespace regrid2x
