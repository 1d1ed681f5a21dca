// regrid2x-check --png: the picture decoded with cairo and looked at pixel
// by pixel, on synthetic states whose colours are known.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/checkrun.h"
#include "support/runner.h"

namespace {

using namespace testing_support;
using namespace check_support;

// The layout as documented for the picture: 2408 x 4350 pixels; per field a
// block of 652 rows from row 64, its main panels (the domain at 256 pixels
// a unit) 52 rows into it, the difference panel 302 rows below them; the
// coarse and difference panels from column 64, the fine panel from 1244.
constexpr int width = 2408, height = 4350;
constexpr int column1 = 64, column2 = 1244;
int line_a(int field) { return 64 + 652 * field + 52; }
int line_b(int field) { return line_a(field) + 302; }
constexpr int alpha = 1;  // the row of ALPHA

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
void PrintTo(const Rgb& c, std::ostream* os) { *os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// viridis's two ends and the diverging map's neutral middle.
constexpr Rgb viridis_low{68, 1, 84}, viridis_high{253, 231, 37}, neutral{247, 247, 247};

class Png {
 public:
  explicit Png(const fs::path& p) : s_(cairo_image_surface_create_from_png(p.c_str())) {}
  ~Png() { cairo_surface_destroy(s_); }
  Png(const Png&) = delete;
  Png& operator=(const Png&) = delete;
  bool ok() const { return cairo_surface_status(s_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(s_); }
  int height() const { return cairo_image_surface_get_height(s_); }
  Rgb at(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(s_) + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(s_);
    std::uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    return {static_cast<int>(v >> 16 & 0xFF), static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v & 0xFF)};
  }

 private:
  cairo_surface_t* s_;
};

// The picture of a state, regridded and checked; the fine F file may be
// edited between the two.
fs::path picture(
    const Scratch& dir, const State& s, int status = 0, const std::function<void()>& edit = [] {}) {
  write_state(dir.path(), s);
  regrid(dir.path());
  edit();
  const Outcome o = check(dir.path(), {"--png", "state.png", "1", "2", "3"});
  EXPECT_EQ(o.status, status) << o.err;
  EXPECT_EQ(o.err, "");
  return dir / "state.png";
}

TEST(Picture, SizeLayoutAndTheEndsOfTheMap) {
  Scratch dir;
  State s;
  s.ALPHA = [](double, double z) { return z < 0.5 ? 0.0 : 1.0; };
  const Png png(picture(dir, s));
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(png.width(), width);
  EXPECT_EQ(png.height(), height);
  // Coarse and fine panels of ALPHA: 1 (the high end) in the upper half, 0
  // (the low end) in the lower, z upwards; white around them.
  for (const int left : {column1, column2}) {
    SCOPED_TRACE(left == column1 ? "coarse" : "fine");
    const int top = line_a(alpha);
    for (const int x : {left, left + 300, left + 1023}) {
      EXPECT_EQ(png.at(x, top), viridis_high);
      EXPECT_EQ(png.at(x, top + 100), viridis_high);
      EXPECT_EQ(png.at(x, top + 156), viridis_low);
      EXPECT_EQ(png.at(x, top + 255), viridis_low);
    }
    EXPECT_EQ(png.at(left - 2, top + 50), (Rgb{255, 255, 255})) << "left of the panel";
    EXPECT_EQ(png.at(left + 1026, top + 50), (Rgb{255, 255, 255})) << "between panel and bar";
    EXPECT_EQ(png.at(left + 300, top - 2), (Rgb{255, 255, 255})) << "above the panel";
  }
  // The colour bar beside the coarse panel runs from the high end at its top
  // to the low end at its foot.
  EXPECT_EQ(png.at(column1 + 1024 + 12 + 8, line_a(alpha)), viridis_high);
  EXPECT_EQ(png.at(column1 + 1024 + 12 + 8, line_a(alpha) + 255), viridis_low);
}

// One fine ALPHA value changed from 2 to 3 at (I, K) = (101, 51), line
// 25394 of the fine F file: the picture gains a band below the divergence
// (334 rows) with the close-ups of the value a fresh regrid's text gives
// and of the one the file gives, 16 x 16 points from (93, 43), blocks of
// 12 pixels, the point's block the eighth across and the eighth down (rows
// run from k = 58 down); the table and the JSON give the point.  Spelled
// otherwise, the same value changes no value: no band, and the table says
// that only the text differs.
TEST(Picture, TheFirstValueThatDiffersIsSeenCloseUp) {
  Scratch dir;
  State s;
  s.ALPHA = [](double, double) { return 2.0; };
  const std::size_t line = (101 - 2) * 256 + (51 - 1), at = (line - 1) * 72 + 36;
  const auto spell = [&](const char* text) {
    std::string f = read_file(dir / "f123hr");
    ASSERT_EQ(f.substr(at, 11), " 2.0000E+00");
    f.replace(at, 11, text);
    write_file(dir / "f123hr", f);
  };
  const Png png(picture(dir, s, 1, [&] { spell(" 3.0000E+00"); }));
  ASSERT_TRUE(png.ok());
  ASSERT_EQ(png.height(), height + 334);
  const int block_x = 8 * 12 + 6, block_y = height - 24 + 30 + 22 + 7 * 12 + 6;
  EXPECT_EQ(png.at(column1 + block_x, block_y), viridis_low) << "a fresh regrid's 2";
  EXPECT_EQ(png.at(column1 + 192 + 48 + block_x, block_y), viridis_high) << "the file's 3";
  EXPECT_EQ(png.at(column1 + 192 + 48 + block_x + 12, block_y), viridis_low) << "its neighbour";
  const Outcome json_run = check(dir.path(), {"--json", "1", "2", "3"});
  const nlohmann::json first = nlohmann::json::parse(json_run.out)["files"]["f123hr"]["first_difference"];
  EXPECT_EQ(first, nlohmann::json({{"line", line},
                                   {"field", "ALPHA"},
                                   {"i", 101},
                                   {"k", 51},
                                   {"x", 99.5 / 256},
                                   {"z", 49.5 / 256},
                                   {"expected", 2.0},
                                   {"found", 3.0}}));
  const Outcome table = check(dir.path(), {"1", "2", "3"});
  EXPECT_NE(table.out.find("  first value that differs: line 25394, ALPHA at (i, k) = (101, 51), x = 0.38867, "
                           "z = 0.19336: expected 2, found 3\n"),
            std::string::npos)
      << table.out;

  std::string f = read_file(dir / "f123hr");
  f.replace(at, 11, " 2.0000E+00");
  write_file(dir / "f123hr", f);
  spell(" 20.000E-01");
  const Outcome respelled = check(dir.path(), {"--png", "state.png", "1", "2", "3"});
  EXPECT_EQ(respelled.status, 1);
  EXPECT_NE(respelled.out.find("  only the text differs: every value is a fresh regrid's\n"), std::string::npos)
      << respelled.out;
  EXPECT_EQ(Png(dir / "state.png").height(), height);
  // The line's x moved: its value is the one that differs, and no field
  // has a close-up to draw.
  f = read_file(dir / "f123hr");
  f.replace(at, 11, " 2.0000E+00");
  ASSERT_EQ(f.substr(at - 36, 11), " 3.8867E-01");
  f.replace(at - 36, 11, " 3.8870E-01");
  write_file(dir / "f123hr", f);
  const Outcome moved = check(dir.path(), {"--png", "state.png", "1", "2", "3"});
  EXPECT_NE(moved.out.find("  first value that differs: line 25394, x at (i, k) = (101, 51), x = 0.38867, z = 0.19336: "
                           "expected 0.38867, found 0.3887\n"),
            std::string::npos)
      << moved.out;
  EXPECT_EQ(Png(dir / "state.png").height(), height);
}

TEST(Picture, ConstantFieldDifferenceIsNeutralAndOneChangedValueShowsAtItsCell) {
  Scratch dir;
  State s;
  s.ALPHA = [](double, double) { return 2.0; };
  // Fine point (I, K) = (101, 51) lies in coarse cell (i, k) = (51, 26):
  // I = 2i - 1, K = 2k - 1.  Its line in the fine F file is
  // (I - 2) * 256 + (K - 1), ALPHA its fourth value.
  const auto edit = [&] {
    std::string f = read_file(dir / "f123hr");
    const std::size_t line = (101 - 2) * 256 + (51 - 1);
    const std::size_t at = (line - 1) * 72 + 36;
    ASSERT_EQ(f.substr(at, 11), " 2.0000E+00");
    f.replace(at, 11, " 3.0000E+00");
    write_file(dir / "f123hr", f);
  };
  const Png png(picture(dir, s, 1, edit));
  ASSERT_TRUE(png.ok());
  // Coarse cell (51, 26) is the block of pixels 98..99 from the left and,
  // z upwards, 206..207 from the top.
  int changed = 0;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 1024; ++x) {
      const Rgb c = png.at(column1 + x, line_b(alpha) + y);
      const bool in_cell = (x == 98 || x == 99) && (y == 206 || y == 207);
      if (in_cell) {
        EXPECT_NE(c, neutral) << "at the changed cell";
        EXPECT_GT(c.r, c.b) << "a positive difference is red";
      } else if (c != neutral) {
        ++changed;
      }
    }
  }
  EXPECT_EQ(changed, 0) << "pixels away from the changed cell that are not neutral";
  // Another constant field's difference panel is neutral everywhere.
  for (int y = 0; y < 256; y += 5) {
    for (int x = 0; x < 1024; x += 5) ASSERT_EQ(png.at(column1 + x, line_b(3) + y), neutral) << x << ", " << y;
  }
}

TEST(Picture, SameInputSameBytes) {
  Scratch dir;
  copy_sample_state(dir.path());
  regrid(dir.path());
  for (const char* name : {"one.png", "two.png"}) {
    const Outcome o = check(dir.path(), {"--png", name, "1", "2", "3"});
    ASSERT_EQ(o.status, 0) << o.err;
  }
  const std::string one = read_file(dir / "one.png");
  EXPECT_TRUE(one == read_file(dir / "two.png"));
  EXPECT_LT(one.size(), 4u << 20);
}

TEST(Picture, UnwritablePathIsReportedAndTheReportStillRight) {
  Scratch dir;
  copy_sample_state(dir.path());
  regrid(dir.path());
  const Outcome plain = check(dir.path(), {"1", "2", "3"});
  ASSERT_EQ(plain.status, 0);
  const std::string u = read_file(dir / "u123hr");
  const struct {
    std::string path;
    std::string why;
  } cases[] = {{(dir / "no" / "such" / "folder.png").string(), "No such file or directory"},
               {"u123hr", "its name is a state file's; nothing was written"},  // before anything is read
               {"/dev/full", "No space left on device"},                       // and no line of libpng's own
               {"fifo.png", "No such device or address"}};                     // nobody reads it: no wait for ever
  ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0644), 0);
  Launch bounded;
  bounded.timeout_seconds = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Outcome o = check(dir.path(), {"--png", c.path, "1", "2", "3"}, bounded);
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.out, c.path == "u123hr" ? "" : plain.out) << "the report as without --png";
    EXPECT_EQ(o.err, "regrid2x-check: cannot write the picture " + c.path + ": " + c.why + "\n");
  }
  EXPECT_TRUE(read_file(dir / "u123hr") == u) << "an input is never drawn over";
}

// A NaN is black on every scale, a constant field's too.
TEST(Picture, NanIsBlackOnAConstantField) {
  Scratch dir;
  const State s = nan_state();
  const Png png(picture(dir, s));
  ASSERT_TRUE(png.ok());
  constexpr Rgb black{0, 0, 0};
  // The cell is pixels 98..99 from the left and 206..207 from the top of
  // the coarse panel.
  EXPECT_EQ(png.at(column1 + 98, line_a(alpha) + 206), black);
  EXPECT_EQ(png.at(column1 + 99, line_a(alpha) + 207), black);
  EXPECT_NE(png.at(column1 + 300, line_a(alpha) + 100), black) << "the rest keeps its colour";
  constexpr int mu = 3;
  for (const int left : {column1, column2}) {
    for (const int x : {0, 500, 1023}) EXPECT_EQ(png.at(left + x, line_a(mu) + 128), black) << "MU is NaN everywhere";
  }
}

// Under a memory limit that leaves no room for the image: the report, then
// the one line and status 3; never a write through a null image.  The
// limits are found, not fixed: lowered until the picture fails, then
// narrowed down to the edge where the last of its images no longer fits.
TEST(Picture, ImageThatCannotBeMadeUnderAMemoryLimit) {
#ifdef REGRID2X_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve memory of their own";
#endif
  Scratch dir;
  copy_sample_state(dir.path());
  regrid(dir.path());
  const Outcome plain = check(dir.path(), {"1", "2", "3"});
  ASSERT_EQ(plain.status, 0);
  int cannot_draw = 0;
  // 0: room enough; 3: the picture failed; 41: too little even for the
  // arrays, before any report.
  const auto status_at = [&](long kib) {
    SCOPED_TRACE("ulimit -v " + std::to_string(kib));
    const Outcome o = check_after(dir.path(), "ulimit -v " + std::to_string(kib), {"--png", "p.png", "1", "2", "3"});
    EXPECT_TRUE(o.status == 0 || o.status == 3 || o.status == 41) << o.status << ": " << o.err;
    if (o.status == 3) {
      ++cannot_draw;
      EXPECT_EQ(o.out, plain.out) << "the report first";
      EXPECT_TRUE(o.err.rfind("regrid2x-check: cannot write the picture p.png: ", 0) == 0) << o.err;
      EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
    return o.status;
  };
  long enough = 300000, too_little = enough;
  ASSERT_EQ(status_at(enough), 0);
  while (too_little > 20000 && status_at(too_little) == 0) {
    enough = too_little;
    too_little = too_little * 85 / 100;
  }
  while (enough - too_little > 256) {
    const long mid = (enough + too_little) / 2;
    (status_at(mid) == 0 ? enough : too_little) = mid;
  }
  EXPECT_GT(cannot_draw, 0) << "no limit was found at which the image cannot be made";
}

// The fonts are read from their files, not found by a search that needs
// descriptors of its own: the same bytes with only a few left.
TEST(Picture, SameBytesWithFewDescriptors) {
#ifdef REGRID2X_SANITIZED
  GTEST_SKIP() << "the sanitizers open files of their own to check memory (UndefinedBehaviorSanitizer's vptr "
                  "check reads /proc/self/maps), which seven descriptors do not leave them";
#endif
  Scratch dir;
  copy_sample_state(dir.path());
  regrid(dir.path());
  ASSERT_EQ(check(dir.path(), {"--png", "plain.png", "1", "2", "3"}).status, 0);
  const Outcome o = check_after(dir.path(), "ulimit -n 7", {"--png", "few.png", "1", "2", "3"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(read_file(dir / "plain.png") == read_file(dir / "few.png"));
}

}  // namespace

namespace {

// The sample state read at a glance: U on a diverging map (0 the neutral
// grey), the round trip of PRESS showing its interior though its wall row
// is 40 to 50 times larger, and the divergence row below the fields.
TEST(Picture, SampleStateAtAGlance) {
  Scratch dir;
  copy_sample_state(dir.path());
  regrid(dir.path());
  ASSERT_EQ(check(dir.path(), {"--png", "s.png", "1", "2", "3"}).status, 0);
  const Png png(dir / "s.png");
  ASSERT_TRUE(png.ok());
  ASSERT_EQ(png.height(), height);
  constexpr int u = 4, press = 2;
  // U vanishes on the line z = 1/2 of the rolls: neutral there, red and
  // blue above and below.
  const Rgb middle = png.at(column1 + 256, line_a(u) + 128);
  EXPECT_LT(std::abs(middle.r - middle.b), 40) << "near the neutral grey at U = 0";
  const Rgb top = png.at(column1 + 256, line_a(u) + 10), bottom = png.at(column1 + 256, line_a(u) + 245);
  EXPECT_NE(top.r > top.b, bottom.r > bottom.b) << "opposite signs on a diverging map";
  // PRESS's round trip: most of the interior is not the neutral grey.
  int coloured = 0, seen = 0;
  for (int y = 20; y < 236; y += 4) {
    for (int x = 0; x < 1024; x += 8) {
      ++seen;
      coloured += png.at(column1 + x, line_b(press) + y) != neutral ? 1 : 0;
    }
  }
  EXPECT_GT(coloured, seen / 2) << "the interior of PRESS's round trip shows";
  // The divergence row: coarse and fine panels below the six fields.
  const int divergence_panel = 64 + 6 * 652 + 52;
  EXPECT_NE(png.at(column1 + 10, divergence_panel + 10), (Rgb{255, 255, 255}));
  EXPECT_NE(png.at(column2 + 10, divergence_panel + 10), (Rgb{255, 255, 255}));
}

// The title band's ink: how far right its text reaches, and whether there
// is any.
int title_ink_right_edge(const Png& png) {
  int right = -1;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < png.width(); ++x) {
      const Rgb c = png.at(x, y);
      if (c.r < 128 && c.g < 128 && c.b < 128) right = std::max(right, x);
    }
  }
  return right;
}

// A title that would run past the edge at its size (three "differs from
// line N" verdicts, the diff's long paths) is drawn smaller or over two
// lines, inside the margin.
TEST(Picture, TitlesFitWhateverTheVerdictAndThePaths) {
  Scratch dir;
  copy_sample_state(dir.path());
  regrid(dir.path());
  for (const char* f : {"f123hr", "u123hr", "w123hr"}) {
    std::string s = read_file(dir / f);
    s[4 * 36 + 16] = s[4 * 36 + 16] == '1' ? '2' : '1';  // a digit of line 5
    write_file(dir / f, s);
  }
  const Outcome o = check(dir.path(), {"--png", "three.png", "1", "2", "3"});
  ASSERT_EQ(o.status, 1) << o.err;
  const Png three(dir / "three.png");
  ASSERT_TRUE(three.ok());
  const int edge = title_ink_right_edge(three);
  EXPECT_GT(edge, 100) << "a title";
  EXPECT_LT(edge, three.width() - 24) << "inside the margin";

  const std::string deep = "a-folder-of-a-campaign-on-a-cluster-whose-name-is-long/run-0001-of-the-ensemble";
  fs::create_directories(dir / deep);
  copy_sample_state(dir / deep);
  regrid(dir / deep);
  const Outcome d =
      run_in(dir.path(), {REGRID2X_DIFF_EXE, "--png", "diff.png", deep + "/f123hr", "f123hr"}, std::nullopt);
  ASSERT_EQ(d.status, 1) << d.err;
  const Png diff(dir / "diff.png");
  ASSERT_TRUE(diff.ok());
  EXPECT_LT(title_ink_right_edge(diff), diff.width() - 24) << "inside the margin";
}

}  // namespace

namespace {

// The dark arms of a cross or of a mark on a colour bar: no colour map is
// this dark.
bool dark(const Rgb& c) { return c.r <= 40 && c.g <= 40 && c.b <= 40; }

int dark_pixels(const Png& png, int left, int top, int w, int h) {
  int n = 0;
  for (int y = top; y < top + h; ++y) {
    for (int x = left; x < left + w; ++x) n += dark(png.at(x, y)) ? 1 : 0;
  }
  return n;
}

// The value n (from 0: x, z, then the fields) of a line of a fine file whose
// lines are width bytes long, replaced by text.
void replace_value(const fs::path& path, std::size_t width, std::size_t line, std::size_t n, const std::string& text) {
  std::string f = read_file(path);
  f.replace((line - 1) * width + 12 * n, text.size(), text);
  write_file(path, f);
}

// The point of a fine file's line, where the picture puts it on a main
// panel whose x = 0, z = 1 corner is at (left, top): its x and z as the
// line writes them.
std::array<int, 2> pixel_of(const fs::path& path, std::size_t width, std::size_t line, int left, int top) {
  const std::string text = read_file(path).substr((line - 1) * width, width);
  const double x = std::stod(text.substr(0, 11)), z = std::stod(text.substr(12, 11));
  return {left + static_cast<int>(x * 256), top + static_cast<int>((1 - z) * 256)};
}

// The sample state with MU changed on one line of the fine F file and U on
// one of the fine U file.  Each fine panel marks its own file's first
// difference, and only where its field's text differs; the round trip's bar
// marks where five digits round; W's seam close-up, all of one sign, shows
// on a scale of its own; the fine divergence is drawn a coarse cell at a
// time, each cell one colour.
TEST(Picture, MarksScalesOfTheirOwnAndTheDivergenceByCell) {
  Scratch dir;
  copy_sample_state(dir.path());
  regrid(dir.path());
  constexpr std::size_t f_line = 76644, u_line = 30000;
  replace_value(dir / "f123hr", 72, f_line, 5, " 5.0000E-04");
  replace_value(dir / "u123hr", 36, u_line, 2, " 1.0000E+00");
  ASSERT_EQ(check(dir.path(), {"--png", "m.png", "1", "2", "3"}).status, 1);
  const Png png(dir / "m.png");
  ASSERT_TRUE(png.ok());
  constexpr int temp = 0, mu = 3, u = 4, w = 5;
  const auto near = [&](const std::array<int, 2>& p) { return dark_pixels(png, p[0] - 10, p[1] - 10, 21, 21); };
  EXPECT_GT(near(pixel_of(dir / "f123hr", 72, f_line, column2, line_a(mu))), 5) << "MU's first difference";
  EXPECT_EQ(near(pixel_of(dir / "f123hr", 72, f_line, column2, line_a(temp))), 0) << "TEMP's text is the same";
  EXPECT_GT(near(pixel_of(dir / "u123hr", 36, u_line, column2, line_a(u))), 5) << "U's first difference";
  EXPECT_EQ(dark_pixels(png, column2, line_a(w), 1024, 256), 0) << "W's file is identical";

  const int bar_middle = column1 + 1024 + 12 + 8;
  EXPECT_GE(dark_pixels(png, bar_middle, line_b(temp), 1, 256), 2) << "the marks of the rounding of TEMP";

  const int close_top = line_b(w) + 32;
  std::vector<std::uint32_t> colours;
  for (int y = close_top; y < close_top + 192; y += 4) {
    for (int x = column2; x < column2 + 192; x += 4) {
      const Rgb c = png.at(x, y);
      colours.push_back(static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b));
    }
  }
  std::sort(colours.begin(), colours.end());
  EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 8) << "W's seam close-up";

  const int divergence_panel = 64 + 6 * 652 + 52;
  for (int y = 2; y < 254; y += 6) {
    for (int x = 0; x < 1024; x += 10) {
      const Rgb c = png.at(column2 + x, divergence_panel + y);
      ASSERT_EQ(png.at(column2 + x + 1, divergence_panel + y), c) << x << ", " << y;
      ASSERT_EQ(png.at(column2 + x, divergence_panel + y + 1), c) << x << ", " << y;
    }
  }
}

// The diff's picture: beside a field's A - B, its close-ups around the
// largest difference, or a line where there is none.
TEST(Picture, TheDiffClosesInOnTheLargestDifference) {
  Scratch dir;
  for (const char* run : {"a", "b"}) {
    fs::create_directories(dir / run);
    copy_sample_state(dir / run);
    regrid(dir / run);
  }
  replace_value(dir / "b/u123hr", 36, 30000, 2, " 1.0000E+00");
  const Outcome o = run_in(dir.path(), {REGRID2X_DIFF_EXE, "--png", "d.png", "a/f123hr", "b/f123hr"}, std::nullopt);
  ASSERT_EQ(o.status, 1) << o.err;
  const Png png(dir / "d.png");
  ASSERT_TRUE(png.ok());
  // TEMP, ALPHA, PRESS and MU, which A and B hold alike, a line of 38 rows
  // each from row 64; then U's two rows of panels, its close-up of A beside
  // its difference panel.
  ASSERT_EQ(png.height(), 64 + 4 * 38 + 652 + 38 + 24);
  const int u_line_b = 64 + 4 * 38 + 52 + 302;
  const auto ink = [&](int top, int bottom, int left, int right) {
    int n = 0;
    for (int y = top; y < bottom; y += 2) {
      for (int x = left; x < right; x += 2) n += png.at(x, y) != Rgb{255, 255, 255} ? 1 : 0;
    }
    return n;
  };
  EXPECT_EQ(ink(u_line_b + 32, u_line_b + 224, column2, column2 + 192), 96 * 96) << "U's close-up of A";
  EXPECT_GT(ink(64, 64 + 38, 0, 600), 0) << "TEMP's line";
  EXPECT_EQ(ink(64, 64 + 38, 1200, 2408), 0) << "TEMP's line alone, no panel";
}

}  // namespace
