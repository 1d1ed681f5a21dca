// regrid2x-diff, two states compared field by field, run as a user runs
// it on copies of the sample state with known edits.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/checkrun.h"
#include "support/runner.h"

namespace {

using namespace testing_support;
using namespace check_support;
using json = nlohmann::json;

// The tool runs with dir as its current folder, so relative paths in args are found there and come
// back in its messages just as they were given.
Outcome diff(const fs::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), REGRID2X_DIFF_EXE);
  return run_in(dir, args, std::nullopt);
}

// Two copies of the sample state, coarse and fine, in run1/ and run2/.
class Diff : public ::testing::Test {
 protected:
  // The fine files are made in run1 before the copy, so both folders start out byte for byte
  // equal. Whatever a test then finds different comes from its own edit.
  void SetUp() override {
    fs::create_directories(dir / "run1");
    copy_sample_state(dir / "run1");
    regrid(dir / "run1");
    fs::copy(dir / "run1", dir / "run2");
  }
  // Line `line` (from 1) of a file, with the value in 12-byte slot `slot`
  // replaced by text.
  void replace(const std::string& file, std::size_t line_length, std::size_t line, std::size_t slot,
               const std::string& text) {
    std::string s = read_file(dir / file);
    s.replace((line - 1) * line_length + slot * 12, text.size(), text);
    write_file(dir / file, s);
  }
  // Runs the tool with --json in front, checks its status and keeps the raw object, so that a test
  // can hold everything it gathered against the schema in one call at its end. Output that is not
  // one JSON document makes the parse throw, which fails the test.
  json diff_json(const std::vector<std::string>& args, int status) {
    std::vector<std::string> all = {"--json"};
    all.insert(all.end(), args.begin(), args.end());
    const Outcome o = diff(dir.path(), all);
    EXPECT_EQ(o.status, status) << o.err;
    objects.push_back(o.out);
    return json::parse(o.out);
  }
  Scratch dir;
  std::vector<std::string> objects;
};

TEST_F(Diff, CopiesAreIdentical) {
  for (const char* f : {"f123", "f123hr"}) {
    const Outcome o = diff(dir.path(), {std::string("run1/") + f, std::string("run2/") + f});
    EXPECT_EQ(o.status, 0) << o.err;
    // The two kinds of state are promised different things: a fine state is compared down to its
    // texts, a coarse one by values and by the bytes after its records.
    const std::string said = std::string(f) == "f123hr"
                                 ? " hold the same state, bit for bit\n"
                                 : " hold the same values, bit for bit, and the same bytes after the last record (the "
                                   "spelling of a coarse file's lines is not compared)\n";
    EXPECT_NE(o.out.find("identical: run1/" + std::string(f) + " and run2/" + f + said), std::string::npos) << o.out;
    const json j = diff_json({std::string("run1/") + f, std::string("run2/") + f}, 0);
    EXPECT_EQ(j["verdict"], "identical");
  }
  EXPECT_TRUE(valid_json(dir, "regrid2x-diff.schema.json", objects));
}

// One fine TEMP text with its fifth significant digit changed by one: line
// 10 of f123hr is i = 2, k = 11, x = 1/512, z = 19/512.
TEST_F(Diff, OneTextOfTheFineState) {
  // Slot 2 is TEMP, after x and z. The new text has the same width, so every later line stays
  // where it was.
  replace("run2/f123hr", 72, 10, 2, " 9.8035E-01");
  const Outcome o = diff(dir.path(), {"run1/f123hr", "run2/f123hr"});
  EXPECT_EQ(o.status, 1);
  // 262144 is 1024 * 256, the points of the fine F file.
  EXPECT_NE(o.out.find("TEMP      1 of 262144 points differ, 1 texts\n"), std::string::npos) << o.out;
  // Positions are shown to five significant digits: 1/512 = 0.001953125 becomes 0.0019531 and
  // 19/512 = 0.037109375 becomes 0.037109.
  EXPECT_NE(o.out.find("max |A - B|  1e-05 at (i, k) = (2, 11), x = 0.0019531, z = 0.037109"), std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("DIFFERENT: run1/f123hr and run2/f123hr differ in TEMP\n"), std::string::npos) << o.out;
  const json j = diff_json({"run1/f123hr", "run2/f123hr"}, 1);
  const json& t = j["fields"]["TEMP"];
  EXPECT_EQ(t["differing"], 1);
  EXPECT_EQ(t["texts_differing"], 1);
  EXPECT_EQ(t["max_abs"]["i"], 2);
  EXPECT_EQ(t["max_abs"]["k"], 11);
  // The two decimal texts are rounded to doubles before they are subtracted, so the difference is
  // not exactly 1e-5.
  EXPECT_NEAR(t["max_abs"]["value"].get<double>(), 1e-5, 1e-12);
  EXPECT_EQ(j["fields"]["ALPHA"]["identical"], true);
  // The relative difference is about 1e-5 / 0.98, far below 1e-3. The status turns to 0, yet the
  // verdict stays short of identical.
  const json within = diff_json({"--rel", "1e-3", "run1/f123hr", "run2/f123hr"}, 0);
  EXPECT_EQ(within["verdict"], "within_tolerances");
  EXPECT_TRUE(valid_json(dir, "regrid2x-diff.schema.json", objects));
}

// Special values in the coarse F file (its line 3: i = 2, k = 4; values of
// 30 characters apart are rewritten as one plain line).
TEST_F(Diff, SpecialValues) {
  // Finds the line by counting newlines, since the new text may be shorter or longer than the old;
  // replace needs lines of a fixed length.
  const auto set_line = [&](const std::string& file, std::size_t line, const std::string& text) {
    std::string s = read_file(dir / file);
    std::size_t at = 0;
    for (std::size_t n = 1; n < line; ++n) at = s.find('\n', at) + 1;
    s.replace(at, s.find('\n', at) - at, text);
    write_file(dir / file, s);
  };
  const std::string f = read_file(dir / "run1/f123");
  // After x and z come TEMP, ALPHA, PRESS and MU, so this one line sets up four cases: a number
  // against NaN, NaN against NaN, 0 against -0, and Inf against Inf.
  set_line("run1/f123", 3, " 0.0078125 0.01953125 0.5 NaN 0.0 Inf");
  set_line("run2/f123", 3, " 0.0078125 0.01953125 NaN NaN -0.0 Inf");
  const json j = diff_json({"run1/f123", "run2/f123"}, 1);
  EXPECT_EQ(j["fields"]["TEMP"]["differing"], 1) << "NaN against a number";
  // The point is counted in differing, but it has no distance that a maximum could hold.
  EXPECT_TRUE(j["fields"]["TEMP"]["max_abs"].is_null()) << "left out of the maxima";
  EXPECT_EQ(j["fields"]["ALPHA"]["differing"], 0) << "NaN against NaN";
  EXPECT_EQ(j["fields"]["PRESS"]["differing"], 0) << "-0 against +0";
  // The two counters part here: the bits of -0 and +0 differ while the values are equal.
  EXPECT_EQ(j["fields"]["PRESS"]["not_identical"], 1);
  EXPECT_EQ(j["fields"]["MU"]["identical"], true) << "Inf against Inf";
  EXPECT_EQ(j["different"], json({"TEMP"}));
  EXPECT_TRUE(valid_json(dir, "regrid2x-diff.schema.json", objects));
  write_file(dir / "run1/f123", f);
}

// Texts that differ beyond their values change no status, but the table and
// the JSON say which file, how and where; the ends of the double range and
// the infinities against the tolerances; a tolerance spelled as the coarse
// files spell numbers.
TEST_F(Diff, TextsInfinitiesAndTheEndsOfTheRange) {
  // The originals serve twice: the cases below are built from them, and both folders are put back
  // from them after each case.
  const std::string f = read_file(dir / "run1/f123"), w = read_file(dir / "run1/w123");
  const std::string fine_f = read_file(dir / "run1/f123hr"), fine_w = read_file(dir / "run1/w123hr");
  // Works on a copy of the text, not on the file, so a case can be built without touching either
  // folder. Two newlines are skipped to reach the third line.
  const auto line3 = [&](const std::string& file, const std::string& text) {
    std::string s = file;
    std::size_t at = 0;
    for (int n = 1; n < 3; ++n) at = s.find('\n', at) + 1;
    return s.replace(at, s.find('\n', at) - at, text);
  };
  // Puts the added text in front of each newline: the number of lines stays, but every line grows,
  // so a fine file no longer has its fixed layout.
  const auto each_line = [](const std::string& s, const std::string& added) {
    std::string t;
    for (const char c : s) {
      if (c == '\n') t += added;
      t += c;
    }
    return t;
  };
  // Line 3 of the coarse F file is the point (i, k) = (2, 4).
  const std::string at = " 3.90625E-003 1.953125E-002 ";
  // Expected wherever two coarse files differ at most in things that are not compared, such as a
  // fifth value on the W lines, or not at all.
  const std::string coarse_identical =
      "identical: run1/f123 and run2/f123 hold the same values, bit for bit, and the same bytes after the last "
      "record (the spelling of a coarse file's lines is not compared)\n";
  // One row is one edit of either state and what must be said about it. The first row respells
  // TEMP of the first line, at byte 24, with 99.897E-02 in its 11 characters: the value is the
  // same double, so one text differs and no point does.
  const struct {
    const char* why;
    // Both files are written in every case; the side that is not under test gets its original text
    // or, for the coarse F file, a plain line of numbers.
    std::string a_file, a_text, b_file, b_text;  // run1/... and run2/... rewritten
    // With 1e308 against -1e308 the difference overflows a double while the ratio is 2, so --rel 3
    // accepts it. With -Inf against 1 the ratio counts as 1, yet --rel 1 does not accept it,
    // because an infinity against another value is beyond every tolerance.
    std::vector<std::string> args;
    // 0 also stands for states whose texts differ while their values agree or keep within the
    // tolerances; 1 needs a value beyond them.
    int status;
    // Every fragment must appear in the table. A figure beyond its tolerance must also look so:
    // 0.0010000000000047748 is cut to 0.0010000000000047, still above 0.001. For 0.3 against
    // -1e-300 the excess is too small for 17 digits, and "> 0.3" is shown.
    std::vector<std::string> shown;
  } cases[] = {
      {"another spelling of one fine value",
       "f123hr",
       fine_f,
       "f123hr",
       std::string(fine_f).replace(24, 11, " 99.897E-02"),
       {"run1/f123hr", "run2/f123hr"},
       0,
       {"TEMP      equal bit for bit: 1 texts spelled otherwise; within the tolerances\n",
        "text of f123hr differs from line 1\n",
        "equal in value: run1/f123hr and run2/f123hr hold equal values; the texts of f123hr differ\n"}},
      {"a line after the records",
       "w123hr",
       fine_w,
       "w123hr",
       fine_w + "\n",
       {"run1/f123hr", "run2/f123hr"},
       0,
       {"W         identical\n", "text of w123hr A holds 0 bytes after the last record's line, B 1\n"}},
      {"a megabyte of NULs after them",
       "f123",
       f,
       "f123",
       f + std::string(1 << 20, '\0'),
       {"run1/f123", "run2/f123"},
       0,
       {"text of f123 A holds 0 bytes after the last record's line, B 1048576\n"}},
      {"the same NULs in both",
       "f123",
       f + std::string(1 << 20, '\0'),
       "f123",
       f + std::string(1 << 20, '\0'),
       {"run1/f123", "run2/f123"},
       0,
       {coarse_identical}},
      {"a blank at every line end",
       "w123hr",
       fine_w,
       "w123hr",
       each_line(fine_w, " "),
       {"run1/f123hr", "run2/f123hr"},
       0,
       {"text of w123hr differs from line 1\n"}},
      {"a fourth value on every fine W line",
       "w123hr",
       fine_w,
       "w123hr",
       each_line(fine_w, " 1.0000E+00"),
       {"run1/f123hr", "run2/f123hr"},
       0,
       {"text of w123hr differs from line 1\n"}},
      {"a fifth value on every coarse W line: the same values, the same state",
       "w123",
       w,
       "w123",
       each_line(w, " 7.0"),
       {"run1/f123", "run2/f123"},
       0,
       {coarse_identical}},
      {"-Inf against 1 is beyond every finite tolerance",
       "f123",
       line3(f, at + "1 1 1 1"),
       "f123",
       line3(f, at + "-Inf 1 1 1"),
       {"--rel", "1", "run1/f123", "run2/f123"},
       1,
       {"DIFFERENT: run1/f123 and run2/f123 differ in TEMP\n"}},
      {"the smallest subnormal against 0",
       "f123",
       line3(f, at + "0 1 1 1"),
       "f123",
       line3(f, at + "4.9406564584124654E-324 1 1 1"),
       {"run1/f123", "run2/f123"},
       1,
       {"max |A - B|  4.9407e-324 at (i, k) = (2, 4)"}},
      {"a ratio of 2 beyond the largest double",
       "f123",
       line3(f, at + "1e308 1 1 1"),
       "f123",
       line3(f, at + "-1e308 1 1 1"),
       {"--rel", "3", "run1/f123", "run2/f123"},
       0,
       {"max relative 2 at (i, k) = (2, 4)", "within the tolerances"}},
      {"a figure beyond the tolerance shows it",
       "f123",
       line3(f, at + "0 1 1 1"),
       "f123",
       line3(f, at + "0.0010000000000047748 1 1 1"),
       {"--abs", "1e-3", "run1/f123", "run2/f123"},
       1,
       {"max |A - B|  0.0010000000000047 at", "max relative 1 at"}},  // cut, not rounded
      {"a difference that rounds to its tolerance is cut from its exact value",
       "f123",
       line3(f, at + "1.4336456836623859 1 1 1"),
       "f123",
       line3(f, at + "-48132.600025405 1 1 1"),
       {"--abs", "48134.03367108866", "run1/f123", "run2/f123"},
       1,
       {"max |A - B|  48134.033671088663 at", "1 point beyond the tolerances"}},
      {"a ratio that rounds to its tolerance likewise",
       "f123",
       line3(f, at + "1.5692038748222123e-20 1 1 1"),
       "f123",
       line3(f, at + "-1.2621364377541865e-21 1 1 1"),
       {"--rel", "1.080431641675444", "run1/f123", "run2/f123"},
       1,
       {"max relative 1.0804316416754441 at", "max |A - B|  1.6954e-20 at"}},
      {"beyond by less than 17 digits show",
       "f123",
       line3(f, at + "0.3 1 1 1"),
       "f123",
       line3(f, at + "-1e-300 1 1 1"),
       {"--abs", "0.3", "run1/f123", "run2/f123"},
       1,
       {"max |A - B|  > 0.3 at"}},
      {"--abs +1 is 1",
       "f123",
       line3(f, at + "0 1 1 1"),
       "f123",
       line3(f, at + "0.5 1 1 1"),
       {"--abs", "+1", "run1/f123", "run2/f123"},
       0,
       {"tolerances --abs 1 --rel 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    write_file(dir / "run1" / c.a_file, c.a_text);
    write_file(dir / "run2" / c.b_file, c.b_text);
    const Outcome o = diff(dir.path(), c.args);
    EXPECT_EQ(o.status, c.status) << o.err;
    for (const std::string& shown : c.shown) EXPECT_NE(o.out.find(shown), std::string::npos) << shown << "\n" << o.out;
    // The same run once more with --json: it must end with the same status, and its object joins
    // those checked against the schema below.
    diff_json(c.args, c.status);
    // All four files go back in both folders, whichever the case changed, so no case sees the
    // edits of an earlier one.
    for (const auto* run : {"run1", "run2"}) {
      write_file(dir / run / "f123", f);
      write_file(dir / run / "w123", w);
      write_file(dir / run / "f123hr", fine_f);
      write_file(dir / run / "w123hr", fine_w);
    }
  }
  EXPECT_TRUE(valid_json(dir, "regrid2x-diff.schema.json", objects));
  // Where the texts differ in the JSON.
  write_file(dir / "run2/w123hr", fine_w + "\n");
  const json j = diff_json({"run1/f123hr", "run2/f123hr"}, 0);
  // The values are equal bit for bit; the single newline after B's last record is enough to keep
  // the verdict from being identical.
  EXPECT_EQ(j["verdict"], "within_tolerances");
  EXPECT_EQ(j["texts"]["w123hr"]["after_records"]["b"], 1);
  EXPECT_EQ(j["texts"]["w123hr"]["identical"], false);
  EXPECT_EQ(j["texts"]["f123hr"]["identical"], true);
}

// Memory that cannot be had: status 41, its line, and one object.
TEST_F(Diff, UnderAMemoryLimit) {
#ifdef REGRID2X_SANITIZED
  // Sanitizers reserve large ranges of address space at the start, so the program would fail
  // before reaching the code under test.
  GTEST_SKIP() << "a sanitized build needs more address space than the limits";
#endif
  // ulimit -v counts in units of 1024 bytes, so these are roughly 30 and 75 MB of address space.
  for (const char* limit : {"30000", "75000"}) {
    // The shell sets the limit on itself and exec hands it on to the tool, which takes the shell's
    // place; its path arrives as $0, the first word after the script. The status seen is therefore
    // the tool's own.
    const Outcome o =
        run_in(dir.path(),
               {"sh", "-c", std::string("ulimit -v ") + limit + "; exec \"$0\" --json run1/f123hr run2/f123hr",
                REGRID2X_DIFF_EXE},
               std::nullopt);
    EXPECT_EQ(o.status, 41) << limit << o.err;
    EXPECT_EQ(o.err, "regrid2x-diff: severe (41): insufficient virtual memory\n") << limit;
    // Parsing the whole output also shows that nothing stands before or after the object, even
    // when memory runs out.
    EXPECT_EQ(json::parse(o.out)["status"], 41) << limit;
  }
}

TEST_F(Diff, RefusedAndUnreadable) {
  // Two rungs: the fine state compared as coarsened onto the coarse grid.
  const Outcome grids = diff(dir.path(), {"run1/f123", "run2/f123hr"});
  EXPECT_NE(grids.out.find("compared on 512x128 (B coarsened from 1024x256 to 512x128)\n"), std::string::npos)
      << grids.out << grids.err;
  // The operand names a state by its F file; the U file of the same state is a usage error
  // although it exists.
  EXPECT_EQ(diff(dir.path(), {"run1/u123", "run2/u123"}).status, 2) << "no F file";
  // nan and inf can be read as numbers, but a tolerance has to be finite and not negative, so they
  // are refused like plain text.
  for (const char* bad : {"-1", "nan", "inf", "x"}) {
    EXPECT_EQ(diff(dir.path(), {"--abs", bad, "run1/f123", "run2/f123"}).status, 2) << bad;
  }
  // The operands name the F files alone, so the message about u123 shows that the tool looks for
  // the other files beside them. The file goes after the checks above, which need it in place.
  fs::remove(dir / "run2/u123");
  const Outcome missing = diff(dir.path(), {"run1/f123", "run2/f123"});
  EXPECT_EQ(missing.status, 24);
  EXPECT_EQ(missing.err, "regrid2x-diff: cannot read run2/u123: No such file or directory\n");
  EXPECT_EQ(missing.out, "");
  // With --json an object is owed for a failure too: one for the unreadable file and one for the
  // missing operand, both held against the schema.
  diff_json({"run1/f123", "run2/f123"}, 24);
  diff_json({"run1/f123"}, 2);
  EXPECT_TRUE(valid_json(dir, "regrid2x-diff.schema.json", objects));
}

// A different grid, and the picture: A, B and A - B, with the largest
// difference marked, under 4 MB and the same bytes twice.
TEST_F(Diff, GridAndPicture) {
  // Slot 0 of a line in the U file is x, so this moves a point of the grid and leaves the value of
  // U alone. Lines are 36 bytes here, three slots, and the edit starts at 4 * 36 = 144.
  replace("run2/u123hr", 36, 5, 0, " 9.9999E-01");
  const Outcome o = diff(dir.path(), {"--png", "d.png", "run1/f123hr", "run2/f123hr"});
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_NE(o.out.find("grid      different: the states lie on other points\n"), std::string::npos) << o.out;
  // 262400 is 1025 * 256: the U file has one more i than the F file with its 1024 * 256 points.
  EXPECT_NE(o.out.find("x of u123hr 1 of 262400 points differ"), std::string::npos) << o.out;
  const std::string png = read_file(dir / "d.png");
  // A PNG begins with one byte outside ASCII, then these three letters.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_LT(png.size(), 4u << 20);
  // The second picture has another name, so equal bytes also show that neither the name nor the
  // time of writing gets into the file.
  ASSERT_EQ(diff(dir.path(), {"--png", "d2.png", "run1/f123hr", "run2/f123hr"}).status, 1);
  // A plain truth test keeps megabytes of picture out of the failure message that EXPECT_EQ would
  // print.
  EXPECT_TRUE(read_file(dir / "d2.png") == png);
  // No output over a file of either state, compared or on the other grid.
  for (const char* output : {"run2/f123hr", "run1/f123", "run2/w123"}) {
    // Kept to show that the refusal comes before the file is opened for writing: a truncated state
    // file would be lost even if the status were right.
    const std::string before = read_file(dir / output);
    for (const char* option : {"--png", "--netcdf"}) {
      const Outcome over = diff(dir.path(), {option, output, "run1/f123hr", "run2/f123hr"});
      EXPECT_EQ(over.status, 3) << option << " " << output;
      EXPECT_NE(over.err.find(output + std::string(": its name is a state file's")), std::string::npos) << over.err;
      EXPECT_TRUE(read_file(dir / output) == before) << output;
    }
  }
  const Outcome format = diff(dir.path(), {"--netcdf-format", "4", "run1/f123hr", "run2/f123hr"});
  EXPECT_EQ(format.status, 2);
  EXPECT_NE(format.err.find("--netcdf-format is the format of the NetCDF file: give --netcdf FILE with it"),
            std::string::npos)
      << format.err;
}

// TEMP of a known rectangle of the fine state, i = 100..103 and k = 50..52
// (line (i - 2) * 256 + k - 1 of f123hr), changed: the box holds exactly
// those points, and the NetCDF file holds A, B and A - B as numpy makes it.
TEST_F(Diff, TheBoxAndTheDifferenceAsFields) {
  for (int i = 100; i <= 103; ++i) {
    for (int k = 50; k <= 52; ++k)
      replace("run2/f123hr", 72, static_cast<std::size_t>((i - 2) * 256 + k - 1), 2, " 9.9999E+00");
  }
  const json j = diff_json({"--netcdf", "d3.nc", "run1/f123hr", "run2/f123hr"}, 1);
  const json& box = j["fields"]["TEMP"]["box"];
  EXPECT_EQ(box["i"], json::array({100, 103}));
  EXPECT_EQ(box["k"], json::array({50, 52}));
  EXPECT_EQ(box["points"], 12);
  // The centre of cell i lies at (i - 1.5) / 256, so i = 100 gives 98.5 / 256 and i = 103 gives
  // 101.5 / 256; z follows k in the same way. The margin of 1e-4 covers the coordinates' five
  // significant digits in the file.
  EXPECT_NEAR(box["x"][0].get<double>(), 98.5 / 256, 1e-4);
  EXPECT_NEAR(box["x"][1].get<double>(), 101.5 / 256, 1e-4);
  EXPECT_NEAR(box["z"][0].get<double>(), 48.5 / 256, 1e-4);
  EXPECT_NEAR(box["z"][1].get<double>(), 50.5 / 256, 1e-4);
  // A field without a point beyond the tolerances has a null box, not an empty one.
  EXPECT_TRUE(j["fields"]["ALPHA"]["box"].is_null());
  EXPECT_EQ(j["files"]["f123hr"]["verdict"], "differs");
  EXPECT_EQ(j["files"]["u123hr"]["verdict"], "identical");
  EXPECT_EQ(j["sha256"].size(), 6u);
  EXPECT_TRUE(valid_json(dir, "regrid2x-diff.schema.json", objects));
  // Without --json the same box is shown with five significant digits: 98.5 / 256 = 0.384765625
  // becomes 0.38477.
  const Outcome table = diff(dir.path(), {"run1/f123hr", "run2/f123hr"});
  EXPECT_NE(table.out.find("box          (i, k) = (100..103, 50..52), x = 0.38477..0.39648, z = 0.18945..0.19727, 12 "
                           "points beyond the tolerances\n"),
            std::string::npos)
      << table.out;

  // The same states in the other format, so that the script below can put both files through the
  // same checks.
  ASSERT_EQ(diff(dir.path(), {"--netcdf", "d4.nc", "--netcdf-format", "4", "run1/f123hr", "run2/f123hr"}).status, 1);
  // Comparing the doubles as 64-bit integers asks for the very bits NumPy computes, so signed
  // zeros and NaNs count as well. The array is ordered (z, x) and counts from 0, so k = 50, i =
  // 100 is found at [48, 98]. With -W error any warning while reading fails the run.
  const Outcome read = run_in(dir.path(),
                              {REGRID2X_PYTHON, "-W", "error", "-c",
                               "import numpy as np, xarray as xr\n"
                               "for name in ('d3.nc', 'd4.nc'):\n"
                               "    ds = xr.open_dataset(name)\n"
                               "    for v in ('TEMP2', 'ALPHA2', 'PRESS2', 'MU2', 'U2', 'W2'):\n"
                               "        a, b, d = (ds[v + s].values for s in ('_A', '_B', '_A_minus_B'))\n"
                               "        assert (np.subtract(a, b).view(np.uint64) == d.view(np.uint64)).all(), v\n"
                               "    d = ds['TEMP2_A_minus_B']\n"
                               "    where = np.argwhere(d.values != 0)\n"
                               "    assert len(where) == 12 and where.min(0).tolist() == [48, 98], where\n"
                               "    print(ds.attrs['A_file'], ds.attrs['abs_tolerance'], ds.attrs['B_sha256'][:6])\n"},
                              std::nullopt);
  EXPECT_EQ(read.status, 0) << read.err;
  // The three names are joined by blanks, and 0.0 is the tolerance that was not given. The
  // digest's first characters follow and are left open here.
  EXPECT_NE(read.out.find("run1/f123hr run1/u123hr run1/w123hr 0.0 "), std::string::npos) << read.out;
  EXPECT_LT(fs::file_size(dir / "d4.nc"), fs::file_size(dir / "d3.nc"));
  // ncdump -h prints the header alone. A name that starts with a colon is an attribute of the
  // whole file, the last one belongs to a variable.
  const Outcome header = run_in(dir.path(), {REGRID2X_NCDUMP, "-h", "d3.nc"}, std::nullopt);
  for (const char* attribute : {":A_file = ", ":A_sha256 = ", ":B_file = ", ":B_sha256 = ", ":abs_tolerance = ",
                                ":rel_tolerance = ", "TEMP2_A_minus_B:comment = "}) {
    EXPECT_NE(header.out.find(attribute), std::string::npos) << attribute;
  }
}

// TEMP of a box of the fine state, i = 200..209 and k = 120..129, raised
// by 0.005 in B, in files whose names hold blanks: the signed figures of
// A - B in the table, the JSON and the NetCDF file, NumPy's on the same
// A - B, and each file's name and SHA-256 an attribute of its own.
TEST_F(Diff, SignedFiguresOfABoxInFilesNamedWithBlanks) {
  // The U and W files are renamed along with F, because the tool derives their names from the
  // operand.
  for (const char* run : {"run1/", "run2/"}) {
    for (const char* letter : {"f", "u", "w"}) {
      fs::rename(dir / (std::string(run) + letter + "123hr"), dir / (std::string(run) + letter + "1  hr"));
    }
  }
  std::string b = read_file(dir / "run2/f1  hr");
  for (int i = 200; i <= 209; ++i) {
    for (int k = 120; k <= 129; ++k) {
      const std::size_t at = static_cast<std::size_t>((i - 2) * 256 + k - 2) * 72 + 24;
      char text[16];
      // The format fills exactly 11 characters for these values, so the replacement keeps the
      // file's layout and the offsets of later points hold.
      std::snprintf(text, sizeof text, "%11.4E", std::strtod(b.substr(at, 11).c_str(), nullptr) + 0.005);
      b.replace(at, 11, text);
    }
  }
  write_file(dir / "run2/f1  hr", b);
  const Outcome table = diff(dir.path(), {"run1/f1  hr", "run2/f1  hr"});
  // B was raised, so A - B is about -0.005 in the box and 0 elsewhere: 100 * -0.005 / 262144 =
  // -1.9073e-06 is the mean over all points.
  EXPECT_NE(table.out.find("            A - B        min -0.005, max 0, mean -1.9073e-06\n"), std::string::npos)
      << table.out;
  // The picture: TEMP's two rows of panels, and one line of 38 pixels for
  // each field that holds the same values (its height from the PNG's
  // header: the title's 64 rows, a field's 652, the margin's 24).
  ASSERT_EQ(diff(dir.path(), {"--png", "d.png", "run1/f1  hr", "run2/f1  hr"}).status, 1);
  const std::string png = read_file(dir / "d.png");
  // PNG stores its integers with the highest byte first. The casts matter because a plain char may
  // be signed, and a byte above 127 would then spread its sign over the other bits.
  const auto be32 = [&](std::size_t at) {
    return static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
           static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]);
  };
  // The width follows 8 bytes of signature, 4 of length and 4 of chunk type, hence 16; the height
  // comes right after it.
  EXPECT_EQ(be32(16), 2408);
  // TEMP is drawn in full and the other five fields take a line each: 64 + 652 + 190 + 24 = 930
  // rows.
  EXPECT_EQ(be32(20), 64 + 652 + 5 * 38 + 24);
  const json j = diff_json({"--netcdf", "d.nc", "run1/f1  hr", "run2/f1  hr"}, 1);
  const json& t = j["fields"]["TEMP"];
  EXPECT_EQ(t["box"]["points"], 100);
  // A field that is the same in both states has signed figures of 0, not null.
  EXPECT_TRUE(j["fields"]["ALPHA"]["min_a_minus_b"] == 0 && j["fields"]["ALPHA"]["mean_a_minus_b"] == 0);
  EXPECT_TRUE(valid_json(dir, "regrid2x-diff.schema.json", objects));
  // Hands the object of the run that wrote d.nc to the script, which compares the two.
  write_file(dir / "d.json", objects.back());
  // fsum adds without intermediate rounding, so the mean has one right answer and is compared with
  // ==, in the JSON and in the file's attributes alike. The history must quote the names with
  // blanks so that each stays one word.
  const Outcome read = run_in(
      dir.path(),
      {REGRID2X_PYTHON, "-W", "error", "-c",
       "import json, math, numpy as np, xarray as xr\n"
       "j = json.load(open('d.json'))\n"
       "ds = xr.open_dataset('d.nc')\n"
       "for v in ('TEMP', 'ALPHA', 'U'):\n"
       "    a, b = ds[v + '2_A'].values.ravel(), ds[v + '2_B'].values.ravel()\n"
       "    d = (a - b)[np.isfinite(a) & np.isfinite(b)]\n"
       "    f, at = j['fields'][v], ds[v + '2_A_minus_B'].attrs\n"
       "    want = (d.min(), d.max(), math.fsum(d) / d.size)\n"
       "    got = (f['min_a_minus_b'], f['max_a_minus_b'], f['mean_a_minus_b'])\n"
       "    assert got == want == (at['min_a_minus_b'], at['max_a_minus_b'], at['mean_a_minus_b']), (v, got, want)\n"
       "    assert np.mean(d) == want[2], (v, np.mean(d), want[2])\n"
       "assert ds.attrs['history'] == \"regrid2x-diff --netcdf d.nc 'run1/f1  hr' 'run2/f1  hr'\", ds.attrs\n"
       "for s in 'AB':\n"
       "    for l in 'fuw':\n"
       "        name = ds.attrs[s + '_' + l + '_file']\n"
       "        assert name == ('run1/' if s == 'A' else 'run2/') + l + '1  hr', name\n"
       "        assert ds.attrs[s + '_' + l + '_sha256'] == j['sha256'][name], name\n"
       "assert ds.attrs['A_file'] == 'run1/f1  hr run1/u1  hr run1/w1  hr'\n"},
      std::nullopt);
  EXPECT_EQ(read.status, 0) << read.err;
}

// The three questions a script asks, each one jq line, the same for both
// tools: identical?  which files differ?  their SHA-256?
TEST_F(Diff, OneVocabularyWithTheCheck) {
  // Slot 2 is U itself, at 4 * 36 + 24 = 168, so the grid stays the same and one file of the state
  // differs by a value.
  replace("run2/u123hr", 36, 5, 2, " 9.9999E-01");
  // The check looks at run2 alone, while the diff sets run1 against run2; both have to put the
  // difference down to u123hr.
  const Outcome checked = check(dir / "run2", {"--json", "1", "2", "3"});
  const Outcome diffed = diff(dir.path(), {"--json", "run1/f123hr", "run2/f123hr"});
  // jq reads the object from a file and prints compactly, each answer ending in a newline, which
  // the expected texts include.
  const auto ask = [&](const std::string& object, const std::string& question) {
    write_file(dir / "object.json", object);
    return run_in(dir.path(), {REGRID2X_JQ, "-c", question, "object.json"}, std::nullopt).out;
  };
  for (const std::string& object : {checked.out, diffed.out}) {
    EXPECT_EQ(ask(object, ".verdict"), "\"different\"\n");
    EXPECT_EQ(ask(object, "[.files | to_entries[] | select(.value.verdict == \"differs\") | .key]"), "[\"u123hr\"]\n");
    EXPECT_EQ(ask(object, "[.sha256[] | test(\"^[0-9a-f]{64}$\")] | length"), "6\n");
  }
}

}  // namespace
