// The free-form reader's shortcuts (the line start and the checked texts of
// unused values it remembers, the common record's path) against the
// general rules alone: whole states read with buffers of every kind of
// size and with the masks of unused values as the run uses them, and again
// with none, give every used value the same, bit for bit, and every failure
// the same error after the same number of records.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "base/fail.h"
#include "io/files/memorysource.h"
#include "io/reader/freeform.h"
#include "support/runner.h"

namespace {

using namespace testing_support;
using regrid2x::Error;
using regrid2x::FreeFormReader;
using regrid2x::MemorySource;

struct Failed {
  Error e;
};
[[noreturn]] void throw_failure(Error e) { throw Failed{e}; }

// A file of a state: its values per record, its record count and the
// values the run never uses.
struct StateFile {
  const char* name;
  std::size_t values;
  std::size_t records;
  std::uint32_t unused;
};
const StateFile state_files[] = {
    {"f123", 6, 65536, 0b11},
    {"u123", 3, 65664, 0b11},
    {"w123", 4, 66048, 0b1011},
};

struct Reading {
  std::vector<std::uint64_t> used;  // every used value of every record read
  std::size_t records = 0;          // read whole
  int error = 0;
  bool operator==(const Reading&) const = default;
};

Reading read(const std::string& bytes, const StateFile& f, std::size_t capacity, std::uint32_t unused) {
  MemorySource source(bytes);
  FreeFormReader in(source, regrid2x::coarse_unit, f.name, capacity);
  std::vector<double> held(f.values, 0.0);
  Reading r;
  r.used.reserve(f.records * f.values);
  try {
    for (; r.records < f.records; ++r.records) {
      in.readrecord(held, unused);
      for (std::size_t j = 0; j < f.values; ++j) {
        if (((f.unused >> j) & 1) == 0) r.used.push_back(std::bit_cast<std::uint64_t>(held[j]));
      }
    }
  } catch (const Failed& e) {
    r.error = static_cast<int>(e.e);
  }
  return r;
}

// Buffers of the default size, below one line, and just above a line with
// no factor in common with it.
const std::size_t capacities[] = {FreeFormReader::default_capacity, 7, 61, 1000, 4099};

// Every reading of bytes as the plain reading (the smallest buffer, no
// mask, so no shortcut applies) reads it.
void expect_same_readings(const std::string& bytes, const StateFile& f, int expected_error = 0) {
  const Reading plain = read(bytes, f, 7, 0);
  EXPECT_EQ(plain.error, expected_error);
  for (const std::size_t capacity : capacities) {
    for (const std::uint32_t unused : {f.unused, 0u}) {
      SCOPED_TRACE("buffer of " + std::to_string(capacity) + " bytes, " + (unused != 0 ? "masked" : "no mask"));
      const Reading r = read(bytes, f, capacity, unused);
      EXPECT_EQ(r.error, plain.error);
      EXPECT_EQ(r.records, plain.records);
      EXPECT_TRUE(r.used == plain.used) << "the used values differ";
    }
  }
}

class FreeFormMemos : public ::testing::Test {
 protected:
  void SetUp() override { regrid2x::set_failure_hook(throw_failure); }
  void TearDown() override { regrid2x::set_failure_hook(nullptr); }
};

TEST_F(FreeFormMemos, WholeStatesInTheSimulationsFormAndInEverySpelling) {
  Scratch sample, spelled;
  copy_sample_state(sample.path());
  const Outcome o = run_in(spelled.path(), {SPELLINGSTATE_EXE, "1", "2", "3"}, std::nullopt);
  ASSERT_EQ(o.status, 0) << o.err;
  for (const Scratch* dir : {&sample, &spelled}) {
    for (const StateFile& f : state_files) {
      SCOPED_TRACE(std::string(dir == &sample ? "sample " : "every spelling ") + f.name);
      expect_same_readings(read_file(dir->path() / f.name), f);
    }
  }
}

// Faults at a record of the sample F file, where every shortcut is in use.
TEST_F(FreeFormMemos, FailuresAfterTheSameRecords) {
  Scratch dir;
  copy_sample_state(dir.path());
  const std::string f = read_file(dir / "f123");
  const auto line_start = [&](std::size_t line) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < line; ++n) at = f.find('\n', at) + 1;
    return at;
  };
  // Where the entry of value j of a line starts.
  const auto entry_at = [&](std::size_t line, int j) {
    std::size_t at = line_start(line);
    for (int n = 0; n <= j; ++n) {
      at = f.find_first_not_of(' ', at);
      if (n < j) at = f.find(' ', at);
    }
    return at;
  };
  const auto replaced = [&](std::size_t at, const std::string& with) {
    std::string g = f;
    g.replace(at, with.size(), with);
    return g;
  };
  std::string cr = f;
  {
    // A line that ends in a digit: a carriage return after it breaks the value.
    std::size_t lf = line_start(30001) - 1;
    while (cr[lf - 1] == ' ') lf = cr.find('\n', lf + 1);
    cr.insert(cr.begin() + static_cast<std::ptrdiff_t>(lf), '\r');
  }
  std::string spanning = f;
  {
    // x alone on its line, the same text as on the line before: a line
    // feed ends it, and the record goes on in the next line.
    const std::size_t at = entry_at(20001, 1);
    spanning.insert(spanning.begin() + static_cast<std::ptrdiff_t>(at), '\n');
  }
  std::string longer = f;
  {
    // x ended by a line feed on one line, and on the next the same x with
    // one digit more: no line start may be remembered from the first.
    const std::size_t next_x_end = f.find(' ', entry_at(25001, 0));
    longer.insert(longer.begin() + static_cast<std::ptrdiff_t>(next_x_end), '1');
    const std::size_t x_end = f.find(' ', entry_at(25000, 0));
    longer.insert(longer.begin() + static_cast<std::ptrdiff_t>(x_end), '\n');
  }
  const struct {
    std::string bytes;
    int error;
    const char* why;
  } cases[] = {
      {f.substr(0, line_start(40000) + 40), 24, "the file ends inside a record"},
      {f.substr(0, line_start(40000)), 24, "the file ends after a whole line"},
      {replaced(entry_at(30000, 0), "1.2.3"), 59, "a syntax error in an unused x"},
      {replaced(entry_at(30000, 1), "1.2.3"), 59, "a syntax error in an unused z"},
      {replaced(entry_at(30000, 3), "1.2.3"), 59, "a syntax error in a used value"},
      {replaced(entry_at(20000, 0), "9.9e999"), 64, "beyond the range in an unused x"},
      // Prefixes of texts already checked (x as on the line before, z as in
      // the column before), which a memo must not take for them.
      {replaced(entry_at(100, 0) + 20, "   "), 59, "an unused x cut to its exponent's sign"},
      {replaced(entry_at(24965, 1) + 20, "   "), 59, "an unused z cut to its exponent's sign"},
      {replaced(entry_at(20000, 4), "-9.9e999"), 64, "beyond the range in a used value"},
      {cr, 59, "a carriage return after the last digit"},
      {spanning, 0, "an unused x ended by a line feed"},
      {longer, 0, "an unused x ended by a line feed, then a longer one"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    expect_same_readings(c.bytes, state_files[0], c.error);
  }
}

}  // namespace
