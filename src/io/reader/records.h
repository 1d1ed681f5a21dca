// Reading a whole file of free-form records into fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "fields/statefiles.h"
#include "io/files/openfile.h"
#include "io/reader/freeform.h"

namespace regrid2x {

// Bit j of a record's unused mask marks value j as one that is read and
// checked but never stored.
constexpr std::uint32_t unused_value(int j) { return std::uint32_t{1} << j; }
// Every record of the state files starts with x and z.
inline constexpr std::uint32_t x_and_z = unused_value(0) | unused_value(1);  // 0b11

// Room for the values of the longest record of a state file (the F file's
// six), rounded up to a cache line of doubles.
inline constexpr std::size_t max_record_values = 8;
static_assert([] {
  for (const StateFile& f : state_files) {
    if (2 + static_cast<std::size_t>(f.nfields) + static_cast<std::size_t>(f.coarse_extra_values) > max_record_values)
      return false;
  }
  return true;
}());

// Calls store(i, k, held) for every record that in reads, one for each of
// the points, i outer and k inner, each of n values (n <= max_record_values).
// The holding places start at zero and keep their value under a null or a
// slash.  Ends the run on any failure, naming unit and the file.
// Only the records of the columns i = first..last, where a text holds
// those alone: the lines of each column are its own, so that parts of a
// file's text may be read apart.
struct ColumnRange {
  int first, last;
};

template <class Store>
void read_records(FreeFormReader& in, std::size_t n, std::uint32_t unused, const HeldPoints& points, Store store,
                  std::optional<ColumnRange> columns = std::nullopt) {
  std::array<double, max_record_values> values{};
  const std::span<double> held(values.data(), n);
  const ColumnRange read = columns.value_or(ColumnRange{points.i_first(), points.i_last()});
  for (int i = read.first; i <= read.last; ++i) {
    for (int k = points.k_first(); k <= points.k_last(); ++k) {
      in.readrecord(held, unused);
      store(i, k, held);
    }
  }
}

// The fields of a state file from its records, on the coarse grid or the
// fine one: x and z first, then the file's fields in order, each into the
// array that array_of gives for it.  A coarse W record's value after W is
// checked and dropped, or stored into extra when it is given.
template <class FieldsOf>
void read_state_file(FreeFormReader& in, const StateFile& file, bool coarse, FieldsOf array_of,
                     FieldArray* extra = nullptr, std::optional<ColumnRange> columns = std::nullopt) {
  FieldArray* arrays[4] = {};
  for (int m = 0; m < file.nfields; ++m) arrays[m] = &array_of(file.fields[static_cast<std::size_t>(m)]);
  // The points of the grid the arrays are made for (every file holds a
  // field).
  const HeldPoints points = file.points(cells_of(array_of(file.fields[0]), file.staggering));
  const int extra_values = coarse ? file.coarse_extra_values : 0;
  std::uint32_t unused = x_and_z;
  if (extra == nullptr) {
    for (int e = 0; e < extra_values; ++e) unused |= unused_value(2 + file.nfields + e);
  }
  const std::size_t n = 2 + static_cast<std::size_t>(file.nfields) + static_cast<std::size_t>(extra_values);
  const int nfields = file.nfields;
  FieldArray* const kept = extra_values > 0 ? extra : nullptr;
  read_records(
      in, n, unused, points,
      [&](int i, int k, std::span<const double> held) {
        for (int m = 0; m < nfields; ++m) (*arrays[m])(i, k) = held[2 + static_cast<std::size_t>(m)];
        if (kept != nullptr) (*kept)(i, k) = held[2 + static_cast<std::size_t>(nfields)];
      },
      columns);
}

}  // namespace regrid2x
