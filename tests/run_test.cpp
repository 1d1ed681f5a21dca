// Whole runs on a realistic sample state: the fine files, and the failures
// of the coarse readers and the fine writers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/runner.h"

namespace {

using namespace testing_support;

// The answers to the tool's three prompts, one digit a line. They pick the state 123: the coarse
// files f123, u123 and w123, and the fine ones f123hr, u123hr and w123hr.
const std::string digits = "1\n2\n3\n";

// A line feed ends a line rather than separating two, so a final one adds no empty line. Text
// after the last line feed still counts as a line, and an empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
    lines.push_back(text.substr(start, lf - start));
  if (start != text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Every field is a number text: sign position, d.dddd, then E and a signed
// two-digit exponent or a signed three-digit one; single blanks between.
bool well_formed(const std::string& line, int fields) {
  // Each field takes 11 characters and a blank follows all but the last: six fields make 71, three
  // make 35. Checking the length first keeps the indexing below within the line.
  if (line.size() != static_cast<std::size_t>(12 * fields - 1)) return false;
  for (int n = 0; n < fields; ++n) {
    const std::string f = line.substr(static_cast<std::size_t>(12 * n), 11);
    if (n > 0 && line[static_cast<std::size_t>(12 * n - 1)] != ' ') return false;
    if (f[0] != ' ' && f[0] != '-') return false;
    if (!isdigit(f[1]) || f[2] != '.') return false;
    for (int d = 3; d < 7; ++d)
      if (!isdigit(f[static_cast<std::size_t>(d)])) return false;
    // Both forms of the exponent fill the same four characters, 7 to 10: "E+00" with two digits,
    // "+100" with three, where the sign takes the place of the E.
    const bool two = f[7] == 'E' && (f[8] == '+' || f[8] == '-') && isdigit(f[9]) && isdigit(f[10]);
    const bool three = (f[7] == '+' || f[7] == '-') && isdigit(f[8]) && isdigit(f[9]) && isdigit(f[10]);
    if (!two && !three) return false;
  }
  return true;
}

TEST(Run, FineFilesOfASampleState) {
  Scratch dir;
  copy_sample_state(dir.path());
  const std::string f_before = read_file(dir / "f123");
  const Outcome o = run_tool(dir.path(), digits);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, " Enter integer 1\n Enter integer 2\n Enter integer 3\n");
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(read_file(dir / "f123"), f_before) << "the coarse files are never written";

  // A line's bytes are its fields plus the line feed, 72 for six fields and 36 for three, so
  // 262144 * 72 = 18874368. The line counts are columns times levels: 1024 * 256 for F, 1025 * 256
  // for U and 1024 * 257 for W.
  const struct {
    const char* name;
    std::size_t lines, bytes;
    int fields;
  } files[] = {{"f123hr", 262144, 18874368, 6}, {"u123hr", 262400, 9446400, 3}, {"w123hr", 263168, 9474048, 3}};
  for (const auto& f : files) {
    const std::string text = read_file(dir / f.name);
    EXPECT_EQ(text.size(), f.bytes) << f.name;
    ASSERT_EQ(text.back(), '\n');
    const auto lines = lines_of(text);
    // Fatal, because the checks after the loop index into these lines by fixed positions. The
    // check of each line is fatal too, so that one bad layout gives one message and not thousands.
    ASSERT_EQ(lines.size(), f.lines) << f.name;
    for (const auto& l : lines) ASSERT_TRUE(well_formed(l, f.fields)) << f.name << ": '" << l << "'";
  }
  const auto F = lines_of(read_file(dir / "f123hr"));
  // F points lie at the middle of cells 1/256 wide: the first at 1/512 = 0.001953125 in both
  // directions, the last at 4 - 1/512 and 1 - 1/512.
  EXPECT_EQ(F.front().substr(0, 23), " 1.9531E-03  1.9531E-03");
  EXPECT_EQ(F.back().substr(0, 23), " 3.9980E+00  9.9805E-01");
  EXPECT_EQ(F[255].substr(0, 23), " 1.9531E-03  9.9805E-01") << "k runs fastest";
  EXPECT_EQ(F[256].substr(0, 23), " 5.8594E-03  1.9531E-03");
  const auto U = lines_of(read_file(dir / "u123hr"));
  // U points lie on the cell edges in the first coordinate, from 0 in steps of 1/256 = 0.00390625
  // up to 4 inclusive. That is one column more than F has, and the last 256 lines all belong to
  // the edge at 4.
  EXPECT_EQ(U[0].substr(0, 23), " 0.0000E+00  1.9531E-03");
  EXPECT_EQ(U[256].substr(0, 23), " 3.9062E-03  1.9531E-03");
  for (std::size_t n = U.size() - 256; n < U.size(); ++n) ASSERT_EQ(U[n].substr(0, 11), " 4.0000E+00");
  const auto W = lines_of(read_file(dir / "w123hr"));
  EXPECT_EQ(W[0].substr(0, 23), " 1.9531E-03  0.0000E+00");
  EXPECT_EQ(W[256].substr(0, 23), " 1.9531E-03  1.0000E+00");
  EXPECT_EQ(W[257].substr(0, 23), " 5.8594E-03  0.0000E+00");
  // The sample's temperature falls from 1 to 0 across the slab.
  EXPECT_EQ(F.front().substr(24, 8), " 9.9897E");
}

// The fine bytes of the sample state as every earlier build wrote them:
// whatever the compiler (CI builds with GCC and Clang) or a change to the
// code, a user comparing with an earlier run finds the same files.
TEST(Run, SampleStateGivesTheRecordedBytes) {
  Scratch dir;
  copy_sample_state(dir.path());
  ASSERT_EQ(run_tool(dir.path(), digits).status, 0);
  // Run inside the folder, so that sha256sum prints the bare names and the expected text doesn't
  // depend on where the scratch folder lies.
  const Outcome sums = run_in(dir.path(), {"sha256sum", "f123hr", "u123hr", "w123hr"}, std::nullopt);
  ASSERT_EQ(sums.status, 0) << sums.err;
  EXPECT_EQ(sums.out,
            "5a8e8d9dd996f9fab7afc98ffb00c27f35d8518783ec6ed56a0c6b4fb47eb9c1  f123hr\n"
            "e4fa6b4687fb3a471ff6a17777b7f563fddc5eeece5e7ed14fd43ed6c3b5d354  u123hr\n"
            "19f5e04c25dd069f36d533251630efda9a9473e0e01fb6afd5e374ecc9a87cde  w123hr\n");
}

// The run works with results below the normal range flushed to zero: tiny
// normal values regrid to zeros wherever they are weighted, not copied.
TEST(Run, FlushesResultsBelowTheNormalRange) {
  Scratch dir;
  {
    // The streams live in a block of their own: leaving it flushes and closes them, so the tool
    // finds complete files.
    std::ofstream f(dir / "f123"), u(dir / "u123"), w(dir / "w123");
    // The coarse grid has half as many cells each way: 512 * 128 records for F, 513 * 128 for U
    // and 512 * 129 for W.
    for (int r = 0; r < 65536; ++r) f << "0 0 1e-308 1e-308 1e-308 1e-308\n";
    for (int r = 0; r < 65664; ++r) u << "0 0 1e-308\n";
    for (int r = 0; r < 66048; ++r) w << "0 0 1e-308 0\n";
  }
  ASSERT_EQ(run_tool(dir.path(), digits).status, 0);
  // The line of a point (i, k) is (i - 2) * 256 + (k - 2), as both indices start at 2. Fields
  // start at multiples of 12, so offset 36 skips the two coordinates and the third field.
  const auto F = lines_of(read_file(dir / "f123hr"));
  // Point (i, k) = (500, 100): ALPHA, PRESS and MU bilinear.
  EXPECT_EQ(F[(500 - 2) * 256 + 98].substr(36), " 0.0000E+00  0.0000E+00  0.0000E+00");
  const auto W = lines_of(read_file(dir / "w123hr"));
  // Columns of W have 257 lines, hence the other factor. This line and the next are neighbours in
  // one column, and offset 24 takes the third field, past the coordinates.
  EXPECT_EQ(W[(500 - 2) * 257 + 98].substr(24), " 0.0000E+00") << "bilinear";
  EXPECT_EQ(W[(500 - 2) * 257 + 99].substr(24), " 0.0000E+00") << "along a coarse w-level";
}

TEST(Run, NamesWithZeroDigits) {
  // A zero digit becomes a blank in the file name and keeps its place, so 1, 0, 0 gives "f1  hr"
  // with two blanks.
  const struct {
    const char* state;
    const char* input;
    const char* fine;
  } cases[] = {{"000", "0\n0\n0\n", "f   hr"}, {"100", "1\n0\n0\n", "f1  hr"}};
  for (const auto& c : cases) {
    Scratch dir;
    copy_sample_state(dir.path(), c.state);
    const Outcome o = run_tool(dir.path(), c.input);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(fs::file_size(dir / c.fine), 18874368u) << c.fine;
    std::string u = c.fine;
    u[0] = 'u';
    EXPECT_TRUE(fs::exists(dir / u)) << u;
  }
}

TEST(Run, ExistingFineFilesHoldExactlyTheNewLines) {
  Scratch dir;
  copy_sample_state(dir.path());
  {
    // 100 MiB, far more than the 18874368 bytes of the new file: writing over it without cutting
    // it would leave a tail of x. The old U file is the opposite case, shorter than the new one.
    std::ofstream big(dir / "f123hr", std::ios::binary);
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 100; ++i) big << block;
  }
  write_file(dir / "u123hr", "old\n");
  ASSERT_EQ(run_tool(dir.path(), digits).status, 0);
  EXPECT_EQ(fs::file_size(dir / "f123hr"), 18874368u);
  const std::string u = read_file(dir / "u123hr");
  EXPECT_EQ(u.size(), 9446400u);
  EXPECT_EQ(u.substr(0, 4), " 0.0");
}

TEST(Run, NewFilesGetTheUmaskPermissions) {
  Scratch dir;
  copy_sample_state(dir.path());
  // The umask is set in a child shell, so the test process keeps its own. With exec the tool
  // replaces the shell and its exit status comes back directly. Mode 0666 less 027 leaves 0640.
  ASSERT_EQ(run_in(dir.path(), {"sh", "-c", std::string("umask 027; exec ") + REGRID2X_EXE}, digits).status, 0);
  EXPECT_EQ(fs::status(dir / "w123hr").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(Run, MissingUFile) {
  Scratch dir;
  copy_sample_state(dir.path());
  fs::remove(dir / "u123");
  // With W missing as well, the checks below show the order of the run: it stops at U and doesn't
  // go on to create an empty w123.
  fs::remove(dir / "w123");
  const Outcome o = run_tool(dir.path(), digits);
  EXPECT_EQ(o.status, 24);
  EXPECT_EQ(o.err, diagnostic(24, "end-of-file during read", 1, dir / "u123"));
  EXPECT_EQ(fs::file_size(dir / "u123"), 0u) << "created empty";
  EXPECT_FALSE(fs::exists(dir / "w123")) << "never opened";
}

// Each failure of a file: what the folder holds, who runs the tool, and the
// diagnostic that ends the run.
TEST(Run, FileFailures) {
  using Setup = std::function<void(const fs::path&)>;
  const auto nothing_more = [](const fs::path&) {};
  // Opens the coarse files to the unprivileged user, which leaves the folder's own permissions as
  // the only obstacle.
  const auto all_may_write = [](const fs::path& d) {
    for (const char* f : {"f123", "u123", "w123"}) fs::permissions(d / f, fs::perms::all);
  };
  // Mode 0705: other users may list and enter the folder but not create files in it.
  const auto folder_not_writable = [](const fs::path& d) {
    fs::permissions(d, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  };
  const struct {
    const char* why;
    Setup setup;
    // Permission bits don't hold back root, so the cases that rest on them run the tool as an
    // unprivileged user.
    bool unprivileged;
    int status;
    const char* message;
    // Unit 1 in the cases of coarse files, 10 in those of fine files.
    int unit;
    const char* file;
    // Checks how far the run got. A short W file leaves no f123hr, since the coarse files are read
    // before a fine one is opened. /dev/full can be opened but refuses writes, so that case fails
    // in writing, with u123hr already complete.
    Setup after;
  } cases[] = {
      {"a folder named like the F file",
       [](const fs::path& d) {
         fs::remove(d / "f123");
         fs::create_directory(d / "f123");
       },
       false, 30, "open failure", 1, "f123", nothing_more},
      {"a W file nobody may read", [](const fs::path& d) { fs::permissions(d / "w123", fs::perms::none); }, true, 9,
       "permission to access file denied", 1, "w123", nothing_more},
      {"a missing F file in a folder nobody may write to",
       [&](const fs::path& d) {
         // A missing coarse file would otherwise be created empty and end the run with status 24;
         // here the creation itself is refused, which gives 9.
         fs::remove(d / "f123");
         folder_not_writable(d);
       },
       true, 9, "permission to access file denied", 1, "f123", nothing_more},
      {"a W file cut short",
       [](const fs::path& d) {
         std::string w = read_file(d / "w123");
         w.resize(w.size() / 2);
         write_file(d / "w123", w);
       },
       false, 24, "end-of-file during read", 1, "w123",
       [](const fs::path& d) { EXPECT_FALSE(fs::exists(d / "f123hr")); }},
      {"a full disk under the fine W file", [](const fs::path& d) { fs::create_symlink("/dev/full", d / "w123hr"); },
       false, 38, "error during write", 10, "w123hr",
       [](const fs::path& d) { EXPECT_EQ(fs::file_size(d / "u123hr"), 9446400u); }},
      {"a folder named like the fine F file", [](const fs::path& d) { fs::create_directory(d / "f123hr"); }, false, 30,
       "open failure", 10, "f123hr", [](const fs::path& d) { EXPECT_FALSE(fs::exists(d / "u123hr")); }},
      {"fine files in a folder nobody may write to",
       [&](const fs::path& d) {
         all_may_write(d);
         folder_not_writable(d);
       },
       true, 9, "permission to access file denied", 10, "f123hr", nothing_more},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Scratch dir;
    copy_sample_state(dir.path());
    c.setup(dir.path());
    const Outcome o = c.unprivileged ? run_tool_unprivileged(dir.path(), digits) : run_tool(dir.path(), digits);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.err, diagnostic(c.status, c.message, c.unit, dir / c.file));
    c.after(dir.path());
  }
}

TEST(Run, ReadOnlyCoarseFilesAreReadAllTheSame) {
  Scratch dir;
  copy_sample_state(dir.path());
  const std::string before = read_file(dir / "f123");
  for (const char* f : {"f123", "u123", "w123"}) {
    fs::permissions(dir / f, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  const Outcome o = run_tool_unprivileged(dir.path(), digits);
  EXPECT_EQ(o.status, 0) << o.err;
  // Compared outside EXPECT_EQ, so that a failure doesn't print both files in full.
  EXPECT_TRUE(read_file(dir / "f123") == before);
  EXPECT_EQ(fs::file_size(dir / "w123hr"), 9474048u);
}

TEST(Run, ReadOnlyFineUFile) {
  Scratch dir;
  copy_sample_state(dir.path());
  // The coarse files must be open to the unprivileged user, or the run would end before it reaches
  // u123hr.
  for (const char* f : {"f123", "u123", "w123"}) fs::permissions(dir / f, fs::perms::all);
  write_file(dir / "u123hr", "old content\n");
  fs::permissions(dir / "u123hr", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const Outcome o = run_tool_unprivileged(dir.path(), digits);
  // An existing file that may only be read gives 47, unlike the 9 of a fine file that can't be
  // created. Its old content survives, so it isn't emptied before the failure, and W is not begun.
  EXPECT_EQ(o.status, 47);
  EXPECT_EQ(o.err, diagnostic(47, "write to READONLY file", 10, dir / "u123hr"));
  EXPECT_EQ(fs::file_size(dir / "f123hr"), 18874368u) << "the fine F file is complete";
  EXPECT_EQ(read_file(dir / "u123hr"), "old content\n");
  EXPECT_FALSE(fs::exists(dir / "w123hr"));
}

}  // namespace
