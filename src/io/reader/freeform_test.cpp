// The free-form reader and its number scanner.
#include "io/reader/freeform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/runner.h"

namespace {

using namespace testing_support;
using regrid2x::FreeFormReader;

// Reads records of the given sizes from text, with a buffer of capacity
// bytes; the holding places start at -1 so that kept values show.
std::vector<std::vector<double>> records(const std::string& text, const std::vector<int>& sizes, std::size_t capacity,
                                         std::uint32_t unused = 0) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  // Small texts fit the pipe's buffer whole.
  if (::write(fds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("write");
  }
  ::close(fds[1]);
  FreeFormReader in(fds[0], 1, "/scratch/f123", capacity);
  std::vector<std::vector<double>> out;
  std::vector<double> held;
  for (int n : sizes) {
    held.resize(static_cast<std::size_t>(n), -1.0);
    in.readrecord(held, unused);
    out.push_back(held);
  }
  ::close(fds[0]);
  return out;
}

// Every case runs with buffers so small that entries straddle refills, so
// that the common path and the careful path are both checked.
const std::size_t capacities[] = {FreeFormReader::default_capacity, 1, 2, 3, 7};

double one_value(const std::string& text, std::size_t capacity) { return records(text, {1}, capacity)[0][0]; }

struct Spelling {
  const char* text;
  double value;
};

TEST(FreeFormNumbers, EverySpellingOfANumber) {
  const Spelling cases[] = {
      {"1", 1.0},
      {"+1", 1.0},
      {"-0.5", -0.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"1.0E+00", 1.0},
      {"1.0D+00", 1.0},
      {"1.0d0", 1.0},
      {"-1e-3", -0.001},
      {"2.5Q2", 250.0},
      {"2.5q-1", 0.25},
      {"1.5-03", 0.0015},
      {"1.5+3", 1500.0},
      {"5.e3", 5000.0},
      {"-.5D1", -5.0},
      {"007", 7.0},
      {"3.9062500000000000E-003", 0.00390625},
      {"0.99697302072774796", 0.99697302072774796},
      // The simulation's form with an exponent of other lengths after it.
      {"2.5000000000000000E-05", 2.5e-5},
      {"1.0000000000000000E+0011", 1e11},
      {"1.00000000000000000001", 1.0},
      {"1E308", 1e308},
      {"2.2250738585072014E-308", 2.2250738585072014E-308},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"0e999999999999", 0.0},
      {"0.000000000000000000000000000000000000001", 1e-39},
      {"1234567890123456789012345678901234567890", 1234567890123456789012345678901234567890.0},
      {"inf", INFINITY},
      {"-Infinity", -INFINITY},
      {"+INF", INFINITY},
  };
  for (const auto& c : cases) {
    for (std::size_t cap : capacities) {
      const double v = one_value(std::string(c.text) + "\n", cap);
      EXPECT_EQ(v, c.value) << c.text << " with a buffer of " << cap;
      EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << c.text;
    }
  }
  EXPECT_TRUE(std::isnan(one_value("NaN\n", 3)));
  EXPECT_TRUE(std::isnan(one_value("-nan", 1)));
}

TEST(FreeFormNumbers, ConversionIsCorrectlyRounded) {
  // Halfway between 1 and the next double, plus a tiny bit far beyond the
  // 17th digit: must round up.
  std::string above = "1.00000000000000011102230246251565404236316680908203125";
  above += std::string(800, '0') + "1";
  for (std::size_t cap : capacities) {
    EXPECT_EQ(one_value(above, cap), std::nextafter(1.0, 2.0));
    EXPECT_EQ(one_value("1.00000000000000011102230246251565404236316680908203125", cap), 1.0)
        << "an exact tie goes to even";
  }
}

TEST(FreeFormRecords, SeparatorsAndLines) {
  const struct {
    const char* text;
    std::vector<int> sizes;
    std::vector<std::vector<double>> expected;
    const char* why;
  } cases[] = {
      {"1,2\n", {2}, {{1, 2}}, "comma"},
      {"1 , 2\n", {2}, {{1, 2}}, "blanks around a comma"},
      {"1\t2\n", {2}, {{1, 2}}, "tab"},
      {"1 ,\t, 3\n", {3}, {{1, -1, 3}}, "two commas: a null value keeps its place"},
      {",2\n", {2}, {{-1, 2}}, "a comma first: a null value"},
      {"1\n\n   \n2 3\n", {3}, {{1, 2, 3}}, "a record over lines, blank lines passed over"},
      {"1 2 3 4\n5 6\n", {2, 2}, {{1, 2}, {5, 6}}, "extra values are skipped"},
      {"1\n2 3\n4\n", {2, 1}, {{1, 2}, {4}}, "the next record starts on the next line"},
      {"1 / 9\n2 3\n", {3, 2}, {{1, -1, -1}, {2, 3}}, "a slash ends the record"},
      {"1 2/\n", {2}, {{1, 2}}, "a slash after the last value"},
      {"3*7\n", {3}, {{7, 7, 7}}, "a repeat entry"},
      {"2*,5\n", {3}, {{-1, -1, 5}}, "r* gives nulls"},
      {"5*1.5\n9\n", {2, 1}, {{1.5, 1.5}, {9}}, "repeats beyond the record are dropped"},
      {"1 2 \r\n3\t\r\n", {2, 1}, {{1, 2}, {3}}, "a carriage return after a blank or tab"},
      {"1 2\r\n", {1}, {{1}}, "values not needed are never looked at"},
      {"1 2", {2}, {{1, 2}}, "no line end at the end of the input"},
  };
  for (const auto& c : cases) {
    for (std::size_t cap : capacities) {
      EXPECT_EQ(records(c.text, c.sizes, cap), c.expected) << c.why << ", buffer " << cap;
    }
  }
}

// A line that starts with the same bytes as the line before, up to its
// second entry, has its unused first entry checked already; whatever
// differs after that is read as on any line.
TEST(FreeFormRecords, RepeatedLineStartsAreReadAllTheSame) {
  const std::string x = "    1.0000000000000000E+001   ";
  for (std::size_t cap : capacities) {
    EXPECT_EQ(records(x + "2.0 3.0\n" + x + "4.0 5.0\n" + x + " 6.0 7.0\n" + x + "8.0,9.0\n", {3, 3, 3, 3}, cap, 0b1),
              (std::vector<std::vector<double>>{{10, 2, 3}, {10, 4, 5}, {10, 6, 7}, {10, 8, 9}}))
        << "buffer " << cap;
  }
  // A first entry that a line feed ended, its record going on below, may
  // go on in a line that starts with the same bytes; found by fuzzing.
  const std::string alone = "    1.0000000000000000E+001";
  for (std::size_t cap : capacities) {
    const auto r = records(alone + " 9.0\n" + alone + "\n 2.0\n" + alone + "1 3.0\n", {2, 2, 2}, cap, 0b1);
    EXPECT_EQ(r[0][1], 9.0) << "buffer " << cap;
    EXPECT_EQ(r[1][1], 2.0) << "buffer " << cap;
    EXPECT_EQ(r[2][1], 3.0) << "buffer " << cap;
  }
  EXPECT_EXIT(records(x + "2.0 3.0\n" + x + "x 3.0\n", {3, 3}, FreeFormReader::default_capacity, 0b1),
              ::testing::ExitedWithCode(59), "list-directed I/O syntax error");
  std::string broken = x;
  broken[10] = 'x';
  EXPECT_EXIT(records(x + "2.0 3.0\n" + broken + "2.0 3.0\n", {3, 3}, FreeFormReader::default_capacity, 0b1),
              ::testing::ExitedWithCode(59), "list-directed I/O syntax error")
      << "a changed first entry is checked again";
}

TEST(FreeFormRecords, HoldingPlacesKeepThePreviousRecord) {
  EXPECT_EQ(records("1 2 3\n4 , , 6\n7/\n", {3, 3, 3}, 5),
            (std::vector<std::vector<double>>{{1, 2, 3}, {4, 2, 6}, {7, 2, 6}}));
  // Entries that begin like numbers and are not (8* is eight nulls) must
  // leave the holding place as it was, whatever the scanners tried first;
  // found by fuzzing.
  for (std::size_t cap : capacities) {
    EXPECT_EQ(records(" 1,2 \n8*\n1.0000000000000000E+001 2.5\n3* 4\n", {1, 1, 2, 2}, cap),
              (std::vector<std::vector<double>>{{1}, {1}, {10, 2.5}, {10, 2.5}}))
        << "buffer " << cap;
  }
}

struct Failure {
  const char* text;
  int status;
  const char* why;
};

void PrintTo(const Failure& c, std::ostream* os) {
  *os << testing_support::escaped(c.text) << " gives " << c.status << ": " << c.why;
}

class FreeFormFailures : public ::testing::TestWithParam<Failure> {};

TEST_P(FreeFormFailures, EndTheRun) {
  const Failure& c = GetParam();
  static const char* const messages[] = {"", "end-of-file during read", "list-directed I/O syntax error",
                                         "input conversion error"};
  const char* message = c.status == 24 ? messages[1] : c.status == 59 ? messages[2] : messages[3];
  // Values marked unused are checked all the same.
  for (std::uint32_t unused : {0u, 0b111u}) {
    for (std::size_t cap : {FreeFormReader::default_capacity, std::size_t{2}}) {
      EXPECT_EXIT(records(c.text, {3}, cap, unused), ::testing::ExitedWithCode(c.status),
                  std::string("^regrid2x: severe \\(") + std::to_string(c.status) + "\\): " + message +
                      ", unit 1, file /scratch/f123\n$")
          << c.why << ", unused " << unused;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreeFormFailures,
    ::testing::Values(
        Failure{"", 24, "an empty file"}, Failure{"1 2\n", 24, "the file ends inside a record"},
        Failure{"1 2\n\n  \n", 24, "only blank lines follow"}, Failure{"1 2 abc\n", 59, "a letter"},
        Failure{"1 2 +-3\n", 59, "two signs"}, Failure{"1 2 -\n", 59, "a sign without digits"},
        Failure{"1 2 1.2.3\n", 59, "a second decimal point"}, Failure{"1 2 1e5e3\n", 59, "a second exponent"},
        Failure{"1 2 1e\n", 59, "an exponent letter without digits"},
        Failure{"1 2 e5\n", 59, "an exponent letter before any digit"}, Failure{"1 2 .\n", 59, "a point alone"},
        Failure{"1 2 3\r\n", 59, "a carriage return directly after a value"},
        Failure{"1.0000000000000000E+309 2 3\n", 64, "the simulation's form beyond the range"},
        Failure{"-9.9999999999999999E+308 2 3\n", 64, "the same, just beyond"},
        Failure{"1.0000000000000000E+003\r 2 3\n", 59, "the simulation's form, then a carriage return"},
        Failure{"1.0000000000000000E+3090 2 3\n", 64, "a fourth exponent digit, beyond the range"},
        Failure{"1 2 3\f\n", 59, "another control character"}, Failure{"1 2 T\n", 59, "a logical entry"},
        Failure{"1 2 .false.\n", 59, "a logical entry"}, Failure{"1 2 0*5\n", 59, "a zero repeat count"},
        Failure{"1 2 2*3*4\n", 59, "two stars"}, Failure{"1 2 nanx\n", 59, "not a word"},
        Failure{"1 2 '3'\n", 59, "a quoted entry"}, Failure{"1 2 1e400\n", 64, "beyond the range of a double"},
        Failure{"1 2 -1.8e308\n", 64, "beyond the range of a double"}),
    [](const auto& info) { return testing_support::test_name(info.param.why, info.index); });

}  // namespace
