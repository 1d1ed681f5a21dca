// The states' files that the NetCDF tools' tests write and read back: the
// tools run in a folder, and a coarse state as the project's reader parses
// it, compared bit for bit.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/statefiles.h"
#include "runner.h"

namespace testing_support {

// regrid2x-restart, regrid2x-refine, regrid2x-coarsen, regrid2x-export and
// Debian's python3 with numpy (np) and xarray (xr) imported, run in dir.
Outcome restart(const fs::path& dir, std::vector<std::string> args);
Outcome refine(const fs::path& dir, std::vector<std::string> args);
Outcome coarsen(const fs::path& dir, std::vector<std::string> args);
Outcome export_state(const fs::path& dir, std::vector<std::string> args);
Outcome python(const fs::path& dir, const std::string& script);

// The coarse state of the files in dir, as the project's reader parses
// them, with the W file's value after W.
struct Coarse {
  regrid2x::Fields a;
  regrid2x::FieldArray w_extra;
};
std::unique_ptr<Coarse> read_coarse(const fs::path& dir, const std::string& state = "123");

// How many of the points p hold other bits in x and y.
std::size_t differing_bits(const regrid2x::FieldArray& x, const regrid2x::FieldArray& y, const regrid2x::HeldPoints& p);

// The coarse states of the files named state in the two folders are the
// same bit for bit; the fine files f123hr, u123hr, w123hr are the same bytes.
void expect_same_coarse_state(const fs::path& original, const fs::path& rebuilt, const std::string& state = "123");
void expect_same_fine_files(const fs::path& original, const fs::path& rebuilt);

// The coarse files f123, u123, w123 of a state on grid g in dir: each
// point's value(field, i, k, x, z) in the shortest text that reads back as
// it (NaN and the infinities by name), the grid's coordinates, 0 after W,
// and extra_records copies of the first record after the last; each value
// kept in the coarse arrays of into when given (allocated for g by the
// caller).
using GridValue = std::function<double(regrid2x::StateField, int i, int k, double x, double z)>;
void write_grid_state(const fs::path& dir, regrid2x::GridCells g, const GridValue& value,
                      regrid2x::Fields* into = nullptr, int extra_records = 0);

// The sample state, or the state of every spelling, regridded in dir.
void make_state(const fs::path& dir, const std::string& which);

}  // namespace testing_support
