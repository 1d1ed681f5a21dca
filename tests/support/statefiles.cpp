/*
 * Starts the command-line programs in a test's folder, writes coarse states as text, reads them
 * back through the project's own reader and compares the results bit for bit. The folder is the
 * only thing the steps share: files must be written there before a program or read_coarse looks
 * for them. A test usually makes a state, runs a program on it, then compares two folders.
 */
#include "statefiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "checkrun.h"
#include "grid/makegrids.h"
#include "io/reader/freeform.h"
#include "io/reader/records.h"

namespace testing_support {

using namespace regrid2x;

// args is a private copy, so putting the executable in front as argv[0] leaves the caller's list
// as it was.
Outcome restart(const fs::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), REGRID2X_RESTART_EXE);
  return run_in(dir, args, std::nullopt);
}

Outcome refine(const fs::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), REGRID2X_REFINE_EXE);
  return run_in(dir, args, std::nullopt);
}

Outcome coarsen(const fs::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), REGRID2X_COARSEN_EXE);
  return run_in(dir, args, std::nullopt);
}

void write_grid_state(const fs::path& dir, regrid2x::GridCells g, const GridValue& value, regrid2x::Fields* into,
                      int extra_records) {
  using namespace regrid2x;
  Fields grid;
  allocfields(grid, g, false);
  makegrids(grid.X, grid.Z, grid.X_U, grid.Z_W, grid.X2, grid.Z2, grid.X_U2, grid.Z_W2);
  // The leading blank separates a value from the one before: 0.5 gives " 0.5". The sign of a NaN
  // comes from signbit, since v < 0 is false for every NaN; its payload is not written.
  const auto text_of = [](double v) {
    if (std::isnan(v)) return std::string(std::signbit(v) ? " -NaN" : " NaN");
    if (std::isinf(v)) return std::string(v < 0 ? " -Inf" : " Inf");
    char digits[32] = {' '};
    return std::string(digits, std::to_chars(digits + 1, digits + sizeof digits, v).ptr);
  };
  for (const StateFile& file : state_files) {
    const HeldPoints p = file.points(g);
    const CoordArray& x = x_coordinates(grid, file.staggering, false);
    const CoordArray& z = z_coordinates(grid, file.staggering, false);
    std::string text;
    // z runs fastest, the record order that the state generators use too.
    for (int i = p.i_first(); i <= p.i_last(); ++i) {
      for (int k = p.k_first(); k <= p.k_last(); ++k) {
        text += text_of(x(i)) + text_of(z(k));
        for (int m = 0; m < file.nfields; ++m) {
          const StateField f = file.fields[static_cast<std::size_t>(m)];
          const double v = value(f, i, k, x(i), z(k));
          if (into != nullptr) coarse_field(*into, f)(i, k) = v;
          text += text_of(v);
        }
        if (file.coarse_extra_values > 0) text += " 0";
        text += '\n';
      }
    }
    // The first record with its newline. Were text empty, find would give npos, npos + 1 would
    // wrap to 0, and the copies would add nothing.
    const std::string first = text.substr(0, text.find('\n') + 1);
    for (int r = 0; r < extra_records; ++r) text += first;
    write_file(dir / (std::string(1, file.letter) + "123"), text);
  }
}

Outcome python(const fs::path& dir, const std::string& script) {
  return run_in(dir, {REGRID2X_PYTHON, "-c", "import numpy as np, xarray as xr\n" + script}, std::nullopt);
}

std::unique_ptr<Coarse> read_coarse(const fs::path& dir, const std::string& state) {
  auto c = std::make_unique<Coarse>();
  allocfields(c->a);
  // Sized from W, hence after allocfields, so that one pair (i, k) addresses both arrays.
  c->w_extra = FieldArray(c->a.W.ni(), c->a.W.nk());
  for (const StateFile& file : state_files) {
    const std::string name = std::string(1, file.letter) + state;
    const int fd = ::open((dir / name).c_str(), O_RDONLY);
    EXPECT_GE(fd, 0) << name;
    FreeFormReader in(fd, 1, name);
    read_state_file(
        in, file, true, [&](StateField f) -> FieldArray& { return coarse_field(c->a, f); }, &c->w_extra);
    ::close(fd);
  }
  return c;
}

std::size_t differing_bits(const FieldArray& x, const FieldArray& y, const HeldPoints& p) {
  std::size_t n = 0;
  for (int k = p.k_first(); k <= p.k_last(); ++k) {
    for (int i = p.i_first(); i <= p.i_last(); ++i) {
      const double a = x(i, k), b = y(i, k);
      // Compares bytes because == would call 0.0 and -0.0 equal, and a NaN different from itself.
      n += std::memcmp(&a, &b, sizeof a) != 0 ? 1 : 0;
    }
  }
  return n;
}

void expect_same_coarse_state(const fs::path& original, const fs::path& rebuilt, const std::string& state) {
  const auto a = read_coarse(original, state), b = read_coarse(rebuilt, state);
  for (const StateField f : state_fields) {
    EXPECT_EQ(differing_bits(coarse_field(a->a, f), coarse_field(b->a, f), file_of(f).coarse_points()), 0u)
        << name_of(f);
  }
  EXPECT_EQ(differing_bits(a->w_extra, b->w_extra, file_of(StateField::W).coarse_points()), 0u) << "W's extra";
}

void expect_same_fine_files(const fs::path& original, const fs::path& rebuilt) {
  for (const char* name : {"f123hr", "u123hr", "w123hr"}) {
    // EXPECT_TRUE on the comparison reports just the file's name, where EXPECT_EQ would print both
    // contents.
    EXPECT_TRUE(read_file(original / name) == read_file(rebuilt / name)) << name;
  }
}

// The sample state, or the state of every spelling, regridded in dir.
void make_state(const fs::path& dir, const std::string& which) {
  if (which == "sample") {
    copy_sample_state(dir);
  } else {
    // Any word but "sample" comes here. A failed ASSERT leaves only this function, before the
    // regridding; the calling test runs on unless it checks for the failure.
    ASSERT_EQ(run_in(dir, {SPELLINGSTATE_EXE, "1", "2", "3"}, std::nullopt).status, 0);
  }
  check_support::regrid(dir);
}

Outcome export_state(const fs::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), REGRID2X_EXPORT_EXE);
  return run_in(dir, args, std::nullopt);
}

}  // namespace testing_support
