// The dialogue and the file names, as users meet them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/runner.h"

namespace {

using namespace testing_support;

// The whole dialogue. A run that stops at its first entry prints only the first of these lines.
const std::string prompts = " Enter integer 1\n Enter integer 2\n Enter integer 3\n";

// The search resumes one character after each hit, so overlapping occurrences count separately:
// "aa" is found twice in "aaa".
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// With no coarse files the F file is created empty and the run ends at its
// first read: the file left behind shows the name the digits formed.
struct NameCase {
  const char* input;
  const char* f_name;
  // The total over all the names formed, not per name: one bad digit spoils three names and gives
  // 3.
  int conversion_warnings;
  const char* why;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show a failing case, with line
// ends and blanks made visible.
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << escaped(c.input) << " names " << escaped(c.f_name) << ": " << c.why;
}

class InputNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(InputNames, FormTheFName) {
  const NameCase& c = GetParam();
  Scratch dir;
  const Outcome o = run_tool(dir.path(), c.input);
  // 24 is the end-of-file on the empty F file, so here it means that the dialogue itself
  // succeeded.
  EXPECT_EQ(o.status, 24) << c.why;
  EXPECT_EQ(o.out, prompts) << c.why;
  // Comparing the whole listing also proves that no U or W file was created.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{c.f_name}) << c.why;
  EXPECT_NE(o.err.find("end-of-file during read, unit 1, file " + (dir / c.f_name).string()), std::string::npos)
      << o.err;
  EXPECT_EQ(count(o.err, "output conversion error"), c.conversion_warnings) << c.why;
}

// Each entry becomes one character of the name. 3.9, -0.5 and 1E1 become 3, 0 and 10, that is a
// digit, a blank and an asterisk, hence "f3 *". In "2*7" the second 7 is not carried over to the
// next prompt, which reads its own line. Only trailing blanks are dropped, so 0, 0, 5 keeps two
// blanks before the 5.
INSTANTIATE_TEST_SUITE_P(
    Digits, InputNames,
    ::testing::Values(NameCase{"1\n2\n3\n", "f123", 0, "plain digits"},
                      NameCase{"0\n0\n0\n", "f", 0, "zeros are trailing blanks, dropped"},
                      NameCase{"1\n0\n0\n", "f1", 0, "trailing zeros dropped"},
                      NameCase{"1\n0\n3\n", "f1 3", 0, "an inner zero is an inner blank"},
                      NameCase{"12\n2\n3\n", "f*23", 3, "two digits: an asterisk, one warning per input name"},
                      NameCase{"-1\n2\n3\n", "f*23", 3, "negative: an asterisk"},
                      NameCase{"3.9\n-0.5\n1E1\n", "f3 *", 3, "reals truncate toward zero"},
                      NameCase{"4 5 6\n7\n8\n", "f478", 0, "the rest of a line is ignored"},
                      NameCase{"\n  \n1\n\n2\n3", "f123", 0, "blank lines are passed over; no final line end"},
                      NameCase{"2,9\n 3 ,\n+4/\n", "f234", 0, "separators and a slash after the entry"},
                      NameCase{",\n/\n5\n", "f  5", 0, "a null entry or a slash gives 0"},
                      NameCase{"2*7\n1.5d0\n9\n", "f719", 0, "a repeat entry, a D exponent"},
                      NameCase{"1 \r\n2\t\r\n3,\r\n", "f123", 0, "a carriage return after a separator"}),
    [](const auto& info) { return testing_support::test_name(info.param.why, info.index); });

TEST(Dialogue, SyntaxErrorEndsBeforeAnythingIsTouched) {
  Scratch dir;
  const Outcome o = run_tool(dir.path(), "abc\n2\n3\n");
  EXPECT_EQ(o.status, 59);
  EXPECT_EQ(o.out, " Enter integer 1\n");
  EXPECT_EQ(o.err, "regrid2x: severe (59): list-directed I/O syntax error, unit 5, file stdin\n");
  EXPECT_TRUE(dir.entries().empty());
  // Here the carriage return belongs to the entry and spoils it. In the last case of InputNames a
  // blank, a tab or a comma has ended the entry before it.
  EXPECT_EQ(run_tool(dir.path(), "1\r\n2\r\n3\r\n").status, 59) << "a carriage return directly after the entry";
  EXPECT_EQ(run_tool(dir.path(), "T\n2\n3\n").status, 59) << "logical entries are no numbers";
  EXPECT_TRUE(dir.entries().empty());
}

TEST(Dialogue, InputClosedAfterSecondPrompt) {
  Scratch dir;
  const Outcome o = run_tool(dir.path(), "1\n2\n");
  EXPECT_EQ(o.status, 24);
  // Each prompt is printed before its read, so the third one appears although no entry follows.
  EXPECT_EQ(o.out, prompts);
  EXPECT_EQ(o.err, "regrid2x: severe (24): end-of-file during read, unit 5, file stdin\n");
  EXPECT_TRUE(dir.entries().empty());
  EXPECT_EQ(run_tool(dir.path(), std::nullopt).status, 24) << "no standard input at all";
}

TEST(Dialogue, EntriesThatAreNoFourByteInteger) {
  // The first two lie one past either end of the 32-bit range. All five are read as numbers that
  // do not fit, hence 64 and not the syntax error 59.
  for (const char* entry : {"2147483648", "-2147483649", "1e10", "nan", "-inf"}) {
    Scratch dir;
    const Outcome o = run_tool(dir.path(), std::string(entry) + "\n2\n3\n");
    EXPECT_EQ(o.status, 64) << entry;
    EXPECT_EQ(o.err, "regrid2x: severe (64): input conversion error, unit 5, file stdin\n");
    EXPECT_TRUE(dir.entries().empty()) << entry;
  }
  Scratch dir;
  // Both extremes are accepted and fail only later, at the empty F file. Neither fits one
  // character, so each becomes an asterisk in the name.
  EXPECT_EQ(run_tool(dir.path(), "2147483647\n-2147483648\n3\n").status, 24) << "the extremes themselves are integers";
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"f**3"});
}

TEST(Dialogue, ArgumentsAreIgnored) {
  Scratch dir;
  // run_in takes the full argument list. If --help were honoured, the prompts would not be the
  // only output.
  const Outcome o = run_in(dir.path(), {REGRID2X_EXE, "--help", "x"}, "1\n2\n3\n");
  EXPECT_EQ(o.status, 24);
  EXPECT_EQ(o.out, prompts);
}

TEST(Dialogue, OutOfRangeDigitWarnsAndTheRunGoesOn) {
  Scratch dir;
  const Outcome o = run_tool(dir.path(), "12\n2\n3\n");
  const std::string warning =
      "regrid2x: warning (63): output conversion error, unit 0, file " + (dir / "f*23").string() + "\n";
  // Compares the start of standard error, so the warning for the F name has to come first.
  EXPECT_EQ(o.err.substr(0, warning.size()), warning);
  EXPECT_EQ(count(o.err, "\n"), 4) << "three warnings, then the read of f*23 fails:\n" << o.err;
}

// An address space too small for the arrays ends the run with 41 before any
// file is opened.  The limit that lets the program start but not allocate
// depends on the platform's libraries, so a range of limits is tried.
TEST(Dialogue, AllocationFailure) {
#ifdef REGRID2X_SANITIZED
  // Returns from the test, so none of the limits below is tried in such a build.
  GTEST_SKIP() << "a sanitized build needs more address space than the arrays";
#endif
  int refused = 0;
  for (int mib = 4; mib <= 40; mib += 2) {
    Scratch dir;
    // The shift turns MiB into the bytes prlimit expects; the largest, 40 MiB, is 41943040 and
    // fits an int.
    const Outcome o = run_in(dir.path(), {"prlimit", "--as=" + std::to_string(mib << 20), REGRID2X_EXE}, "1\n2\n3\n");
    if (o.status == 41) {
      ++refused;
      EXPECT_EQ(o.err, "regrid2x: severe (41): insufficient virtual memory\n");
      EXPECT_TRUE(dir.entries().empty()) << mib << " MiB";
    } else {  // too little to load the libraries, or enough for the arrays
      // 127 is a program that could not be started, 24 the ordinary end at the empty F file. Any
      // other status, a crash included, fails the test.
      EXPECT_TRUE(o.status == 24 || o.status == 127) << mib << " MiB: status " << o.status << "\n" << o.err;
    }
  }
  // Without this the test would pass even if no limit ever reached the allocation.
  EXPECT_GT(refused, 0) << "no limit made the allocation fail";
}

}  // namespace
