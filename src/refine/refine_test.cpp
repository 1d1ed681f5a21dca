// regrid2x-refine as a tool: regrid2x's bytes on 512 x 128, the climb of
// the ladder, the grid rule as a table of cases, the exact text, and the
// names it refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/fpmode.h"
#include "base/posix.h"
#include "base/stateid.h"
#include "driver/steps.h"
#include "fields/fields.h"
#include "fields/statefiles.h"
#include "support/runner.h"
#include "support/statefiles.h"

namespace {

using namespace testing_support;
using namespace regrid2x;

// The value of a smooth state at (x, z) for field m, with a NaN, an
// infinity, a -0 and a subnormal at a few points.
double value_at(int m, int i, int k, double x, double z) {
  if (i == 3 && k == 3) return m == 0 ? NAN : m == 1 ? INFINITY : -0.0;
  if (i == 4 && k == 2) return 3e-310;
  return std::sin(1.5 * x + m) * std::cos(3.0 * z) + 0.25 * m;
}

// The coarse files of the state above on grid g, extra_records more
// records after the last; its values into the coarse arrays of into when
// given.
void write_state(const fs::path& dir, GridCells g, Fields* into = nullptr, int extra_records = 0) {
  write_grid_state(
      dir, g, [](StateField f, int i, int k, double x, double z) { return value_at(static_cast<int>(f), i, k, x, z); },
      into, extra_records);
}

std::string first_line(const fs::path& p) {
  const std::string text = read_file(p);
  return text.substr(0, text.find('\n'));
}

std::size_t lines(const fs::path& p) {
  const std::string text = read_file(p);
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Refine, RegridsBytesOn512x128AndAnyThreads) {
  Scratch dir;
  copy_sample_state(dir.path());
  fs::create_directories(dir / "regrid2x");
  for (const char* f : {"f123", "u123", "w123"}) fs::copy_file(dir / f, dir / "regrid2x" / f);
  ASSERT_EQ(run_tool(dir / "regrid2x", "1\n2\n3\n").status, 0);
  for (const char* threads : {"1", "3", "8"}) {
    SCOPED_TRACE(threads);
    const Outcome refined = refine(dir.path(), {"--force", "--threads", threads, "1", "2", "3"});
    ASSERT_EQ(refined.status, 0) << refined.err;
    EXPECT_EQ(refined.out + refined.err, "");
    for (const char* f : {"f123hr", "u123hr", "w123hr"}) {
      EXPECT_EQ(read_file(dir / f), read_file(dir / "regrid2x" / f)) << f;
    }
  }
}

// Two rungs up from 16 x 4, then the files of each rung on its grid.
TEST(Refine, ClimbsTheLadder) {
  Scratch dir;
  write_state(dir.path(), GridCells::of_z(4));
  ASSERT_EQ(refine(dir.path(), {"1", "2", "3"}).status, 0);
  fs::create_directories(dir / "up");
  const Outcome up = refine(dir.path(), {"--fine", "1", "2", "3", "up"});
  ASSERT_EQ(up.status, 0) << up.err;
  EXPECT_EQ(lines(dir / "f123hr"), 32u * 8u);
  EXPECT_EQ(lines(dir / "u123hr"), 33u * 8u);
  EXPECT_EQ(lines(dir / "w123hr"), 32u * 9u);
  EXPECT_EQ(lines(dir / "up" / "f123hr"), 64u * 16u);
  // The first cell centre of 32 x 8 and of 64 x 16.
  EXPECT_EQ(first_line(dir / "f123hr").substr(0, 24), " 6.2500E-02  6.2500E-02 ");
  EXPECT_EQ(first_line(dir / "up" / "f123hr").substr(0, 24), " 3.1250E-02  3.1250E-02 ");
  // From 256 x 64 on, the text's five digits round the last records'
  // coordinates (3.9921875 to 3.9922) by more than a ten-thousandth of the
  // spacing: the grid rule allows the text's own rounding.
  Scratch wide;
  write_state(wide.path(), GridCells::of_z(32));
  ASSERT_EQ(refine(wide.path(), {"1", "2", "3"}).status, 0);
  fs::create_directories(wide / "up");
  const Outcome rounded = refine(wide.path(), {"--fine", "1", "2", "3", "up"});
  EXPECT_EQ(rounded.status, 0) << rounded.err;
  EXPECT_EQ(lines(wide / "up" / "w123hr"), 512u * 129u);
  // --grid that the coordinates hold gives the same files.
  fs::create_directories(dir / "asked");
  ASSERT_EQ(refine(dir.path(), {"--grid", "16x4", "1", "2", "3", "asked"}).status, 0);
  EXPECT_EQ(read_file(dir / "asked" / "w123hr"), read_file(dir / "w123hr"));
}

// --exact-text: every value of the fine files reads back as the regrid's
// own double, so that a climb of several rungs rounds once.
TEST(Refine, ExactTextReadsBackAsTheRegrid) {
  Scratch dir;
  const GridCells g = GridCells::of_z(8);
  Fields a;
  allocfields(a, g);
  write_state(dir.path(), g, &a);
  ASSERT_EQ(refine(dir.path(), {"--exact-text", "1", "2", "3"}).status, 0);
  {
    const FlushToZero mode;
    regrid_state(a);
  }
  for (const StateFile& file : state_files) {
    std::istringstream text(read_file(dir / (std::string(1, file.letter) + "123hr")));
    const HeldPoints p = file.points(g.doubled());
    int differing = 0;
    for (int i = p.i_first(); i <= p.i_last(); ++i) {
      for (int k = p.k_first(); k <= p.k_last(); ++k) {
        std::string x, z;
        text >> x >> z;
        for (int m = 0; m < file.nfields; ++m) {
          std::string v;
          text >> v;
          const double read = std::strtod(v.c_str(), nullptr);
          const double want = fine_field(a, file.fields[static_cast<std::size_t>(m)])(i, k);
          const bool same = std::isnan(want) ? std::isnan(read)
                                             : std::bit_cast<std::uint64_t>(read) == std::bit_cast<std::uint64_t>(want);
          differing += same ? 0 : 1;
        }
      }
    }
    EXPECT_EQ(differing, 0) << file.letter;
  }
}

// The grid of a state, as a table of cases: its status, and words its
// diagnostic holds.
TEST(Refine, TheGridRule) {
  struct Case {
    const char* why;
    GridCells written;
    int extra_records;
    std::vector<std::string> args;
    int status;
    const char* said;
  };
  const GridCells g512 = GridCells::regrid2x_coarse();
  const Case cases[] = {
      {"each member found from its coordinates", GridCells::of_z(32), 0, {}, 0, ""},
      {"--grid that the coordinates contradict",
       GridCells::of_z(32),
       0,
       {"--grid", "256x64"},
       2,
       "its first record holds x = 0.015625, z = 0.015625, where the grid 256x64 (given with --grid) has x = "
       "0.0078125, "
       "z = 0.0078125: give --grid NXxNZ"},
      {"a 768 x 192 state refused with --grid 512x128",
       {768, 192},
       0,
       {"--grid", "512x128"},
       2,
       "f123: its first record holds x = 0.0026041666666666665"},
      {"a 768 x 192 state read as regrid2x reads it", {768, 192}, 0, {}, 0, ""},
      {"a 512 x 128 state with records after its last", g512, 5, {}, 0, ""},
      {"the top of the family", GridCells::of_z(4), 0, {"--grid", "8192x2048"}, 2, "the top of the family"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Scratch dir;
    write_state(dir.path(), c.written, nullptr, c.extra_records);
    std::vector<std::string> args = c.args;
    for (const char* d : {"1", "2", "3"}) args.emplace_back(d);
    const Outcome got = refine(dir.path(), args);
    EXPECT_EQ(got.status, c.status) << got.err;
    EXPECT_NE(got.err.find(c.said), std::string::npos) << got.err;
    if (c.status != 0) {
      EXPECT_FALSE(fs::exists(dir / "f123hr"));
    }
    if (c.written == g512 || c.written == GridCells{768, 192}) {
      if (c.status != 0) continue;
      // As regrid2x reads it.
      fs::create_directories(dir / "regrid2x");
      for (const char* f : {"f123", "u123", "w123"}) fs::copy_file(dir / f, dir / "regrid2x" / f);
      ASSERT_EQ(run_tool(dir / "regrid2x", "1\n2\n3\n").status, 0);
      EXPECT_EQ(read_file(dir / "f123hr"), read_file(dir / "regrid2x" / "f123hr"));
    }
  }
}

// A cut file ends as regrid2x ends, 24, on every rung, and /dev/zero 59; a
// FIFO is read once.
TEST(Refine, CutFilesAndFifos) {
  Scratch dir;
  write_state(dir.path(), GridCells::of_z(256));
  const std::string u = read_file(dir / "u123");
  write_file(dir / "u123", u.substr(0, u.size() / 2));
  const Outcome cut = refine(dir.path(), {"1", "2", "3"});
  EXPECT_EQ(cut.status, 24) << cut.err;
  EXPECT_NE(cut.err.find("regrid2x-refine: "), std::string::npos) << cut.err;
  EXPECT_NE(cut.err.find("end-of-file"), std::string::npos) << cut.err;
  EXPECT_FALSE(fs::exists(dir / "u123hr"));

  // /dev/zero as the F file: regrid2x's syntax error, 59.
  Scratch zero;
  write_state(zero.path(), GridCells::of_z(8));
  fs::remove(zero / "f123");
  fs::create_symlink("/dev/zero", zero / "f123");
  const Outcome zeros = refine(zero.path(), {"1", "2", "3"});
  EXPECT_EQ(zeros.status, 59) << zeros.err;
  EXPECT_FALSE(fs::exists(zero / "f123hr"));

  Scratch fifo;
  write_state(fifo.path(), GridCells::of_z(8));
  const std::string f = read_file(fifo / "f123");
  fs::remove(fifo / "f123");
  ASSERT_EQ(::mkfifo((fifo / "f123").c_str(), 0600), 0);
  std::thread writer([&] {
    const int fd = open_retrying((fifo / "f123").c_str(), O_WRONLY);
    if (fd >= 0) {
      (void)write_whole(fd, f.data(), f.size());
      (void)close_once(fd);
    }
  });
  const Outcome read = refine(fifo.path(), {"1", "2", "3"});
  writer.join();
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(lines(fifo / "f123hr"), 64u * 16u);
}

// The names: a file read is never written, an existing file only with
// --force.
TEST(Refine, NamesItRefuses) {
  Scratch dir;
  write_state(dir.path(), GridCells::of_z(4));
  ASSERT_EQ(refine(dir.path(), {"1", "2", "3"}).status, 0);
  const std::string before = read_file(dir / "f123hr");
  const Outcome over_input = refine(dir.path(), {"--fine", "--force", "1", "2", "3"});
  EXPECT_EQ(over_input.status, 3);
  EXPECT_NE(over_input.err.find("f123hr: it is f123hr, which is read; nothing was written"), std::string::npos)
      << over_input.err;
  const Outcome exists = refine(dir.path(), {"1", "2", "3"});
  EXPECT_EQ(exists.status, 5);
  EXPECT_EQ(exists.err, "regrid2x-refine: f123hr exists: give --force to replace it; nothing was written\n");
  EXPECT_EQ(read_file(dir / "f123hr"), before);
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{{"--grid", "512x100", "1", "2", "3"},
                                                                                   {"--threads", "0", "1", "2", "3"},
                                                                                   {"1", "2"},
                                                                                   {"1", "2", "3", "a", "b"}}) {
    EXPECT_EQ(refine(dir.path(), bad).status, 2);
  }
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"f123", "f123hr", "u123", "u123hr", "w123", "w123hr"}));
}

}  // namespace

namespace {

// Each rung refined, then checked: identical, the JSON naming the grid off
// 512 x 128 (and not on it), the NetCDF copy on the state's grid; the
// picture drawn on every rung.
TEST(Refine, ThenTheCheckSaysIdenticalOnEveryRung) {
  for (int z = 4; z <= 128; z *= 2) {
    const GridCells g = GridCells::of_z(z);
    SCOPED_TRACE(g.text());
    Scratch dir;
    write_state(dir.path(), g);
    ASSERT_EQ(refine(dir.path(), {"1", "2", "3"}).status, 0);
    const Outcome checked = run_in(dir.path(), {REGRID2X_CHECK_EXE, "--json", "1", "2", "3"}, std::nullopt);
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    const bool named = checked.out.find("\"grid\":\"" + g.text() + "\"") != std::string::npos;
    EXPECT_EQ(named, g != GridCells::regrid2x_coarse()) << checked.out;
  }
  Scratch dir;
  write_state(dir.path(), GridCells::of_z(8));
  ASSERT_EQ(refine(dir.path(), {"1", "2", "3"}).status, 0);
  const Outcome drawn =
      run_in(dir.path(), {REGRID2X_CHECK_EXE, "--grid", "32x8", "--png", "p.png", "1", "2", "3"}, std::nullopt);
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  // The picture of every rung has the size of regrid2x's own grid's: its
  // panels show the domain, whatever its cells.
  const auto size_of = [](const fs::path& png) {
    std::ifstream in(png, std::ios::binary);
    std::array<unsigned char, 24> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    return std::vector<unsigned char>(head.begin() + 16, head.end());  // IHDR's width and height
  };
  Scratch own;
  write_state(own.path(), GridCells::regrid2x_coarse());
  ASSERT_EQ(refine(own.path(), {"1", "2", "3"}).status, 0);
  ASSERT_EQ(run_in(own.path(), {REGRID2X_CHECK_EXE, "--png", "p.png", "1", "2", "3"}, std::nullopt).status, 0);
  EXPECT_EQ(size_of(dir / "p.png"), size_of(own / "p.png"));
  const Outcome copied = run_in(dir.path(), {REGRID2X_CHECK_EXE, "--netcdf", "s.nc", "1", "2", "3"}, std::nullopt);
  EXPECT_EQ(copied.status, 0) << copied.err;
  const Outcome header = run_in(dir.path(), {REGRID2X_NCDUMP, "-h", "s.nc"}, std::nullopt);
  for (const char* has :
       {"\tX = 32 ;", "\tZ_W = 9 ;", "\tX_U2 = 65 ;", "\tZ2 = 16 ;", "coarse (32 x 8) and fine (64 x 16)"}) {
    EXPECT_NE(header.out.find(has), std::string::npos) << has << "\n" << header.out;
  }
}

}  // namespace
