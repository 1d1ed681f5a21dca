// The states' files that the NetCDF tools' tests write and read back: the
// tools run in a folder, and a coarse state as the project's reader parses
// it, compared bit for bit.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/statefiles.h"
#include "runner.h"

namespace testing_support {

// regrid2x-restart, regrid2x-export and Debian's python3 with numpy (np)
// and xarray (xr) imported, run in dir.
Outcome restart(const fs::path& dir, std::vector<std::string> args);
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

// The sample state, or the state of every spelling, regridded in dir.
void make_state(const fs::path& dir, const std::string& which);

}  // namespace testing_support
