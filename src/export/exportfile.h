// The NetCDF file of one saved state, coarse or fine, on the copy's
// schema: the variables of that grid exactly as the check's copy holds them,
// and the files' names and SHA-256 in global attributes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "fields/fields.h"
#include "netcdf/gridfile.h"
#include "output/outcome.h"

namespace regrid2x::exporter {

// A state as it was read: its digits and the characters they give its
// names, its files' names and SHA-256 (F, U,
// W), and its values in a (the grid's coordinates included), with, for a
// coarse state, the W file's value after W in w_extra.
struct SavedState {
  std::array<std::int32_t, 3> digits{};
  std::string state;  // the names' three characters: "123", "1 3"
  bool fine = false;
  std::array<std::string, 3> names, sha256;
  const Fields& a;
  const FieldArray& w_extra;
};

// Writes the state into path through the careful output writer.
Outcome write_export(const std::string& path, NetcdfFormat format, const SavedState& state);

}  // namespace regrid2x::exporter
