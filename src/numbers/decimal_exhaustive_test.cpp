// Every text of the fine files' own form, read by that form's own tier and
// by the free-form reader (which tries every tier in turn): each gives the
// double that std::from_chars gives for the same text, bit for bit, or the
// tier declines; a text beyond the range of a double is a conversion error,
// one below it the zero of its sign.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "base/fail.h"
#include "io/files/memorysource.h"
#include "io/reader/freeform.h"
#include "numbers/decimal.h"
#include "support/parallel.h"

namespace {

using namespace testing_support;
using regrid2x::Error;
using regrid2x::FreeFormReader;
using regrid2x::MemorySource;

constexpr int lowest_exponent = -324, highest_exponent = 308;
constexpr int first_digits = 10000, last_digits = 99999;  // d.dddd as five digits

struct Failed {
  Error e;
};
[[noreturn]] void throw_failure(Error e) { throw Failed{e}; }

// The writer's text without its sign position: d.ddddE+dd, or d.dddd+ddd
// beyond two exponent digits; 10 characters.
void fine_text(int digits, int exponent, char* t) {
  t[0] = static_cast<char>('0' + digits / 10000);
  t[1] = '.';
  for (int i = 0, d = digits % 10000, scale = 1000; i < 4; ++i, d %= scale, scale /= 10) {
    t[2 + i] = static_cast<char>('0' + d / scale);
  }
  const int magnitude = std::abs(exponent);
  const char sign = exponent < 0 ? '-' : '+';
  if (magnitude <= 99) {
    t[6] = 'E';
    t[7] = sign;
  } else {
    t[6] = sign;
    t[7] = static_cast<char>('0' + magnitude / 100);
  }
  t[8] = static_cast<char>('0' + magnitude / 10 % 10);
  t[9] = static_cast<char>('0' + magnitude % 10);
}

// What the text means: std::from_chars on it with its E restored (it reads
// no exponent without one).  nullopt beyond the range of a double.
struct Expected {
  bool beyond_range;
  std::uint64_t bits;
};
Expected expected_value(const char* t, bool negative) {
  char s[16];
  std::size_t n = 0;
  if (negative) s[n++] = '-';
  std::memcpy(s + n, t, 6);
  n += 6;
  s[n++] = 'E';
  std::memcpy(s + n, t[6] == 'E' ? t + 7 : t + 6, t[6] == 'E' ? 3 : 4);
  n += t[6] == 'E' ? 3 : 4;
  double v = 0;
  const auto r = std::from_chars(s, s + n, v);
  if (r.ec == std::errc::result_out_of_range) {
    // Below the range: the nearest double is the zero of its sign.
    const bool below = t[6] == 'E' ? t[7] == '-' : t[6] == '-';
    if (!below) return {true, 0};
    v = negative ? -0.0 : 0.0;
  }
  return {false, std::bit_cast<std::uint64_t>(v)};
}

// The text as the writer puts it, with its sign position.
std::string shown(const char* t, bool negative) {
  std::string s(1, negative ? '-' : ' ');
  return s.append(t, 10);
}

TEST(DecimalExhaustive, EveryFineFormText) {
  regrid2x::set_failure_hook(throw_failure);
  constexpr int exponents = highest_exponent - lowest_exponent + 1;
  Findings wrong;
  std::atomic<std::size_t> texts{0}, declined{0}, beyond{0};
  for_each_item(2 * exponents, [&](std::size_t item) {
    const bool negative = item % 2 == 1;
    const int exponent = lowest_exponent + static_cast<int>(item / 2);
    // One file of one field a line, as the fine files hold them, for the
    // reader; the texts beyond the range apart, one file each.
    std::string file;
    std::vector<std::uint64_t> wanted;
    std::vector<std::string> beyond_range;
    alignas(16) char entry[32] = {};
    for (int digits = first_digits; digits <= last_digits; ++digits) {
      char* const t = entry + 1;
      entry[0] = '-';
      fine_text(digits, exponent, t);
      const Expected e = expected_value(t, negative);
      const char* const start = negative ? entry : t;
      double v;
      if (regrid2x::decimal_detail::fine_form_decimal(start, negative ? 11 : 10, v)) {
        if (e.beyond_range || std::bit_cast<std::uint64_t>(v) != e.bits) {
          wrong.add("own tier: " + shown(t, negative));
        }
      } else if (!e.beyond_range && std::isnormal(std::bit_cast<double>(e.bits))) {
        ++declined;
      }
      if (e.beyond_range) {
        beyond_range.push_back(shown(t, negative) + "\n");
        continue;
      }
      file += shown(t, negative);
      file += '\n';
      wanted.push_back(e.bits);
    }
    texts += last_digits - first_digits + 1;
    MemorySource source(file);
    FreeFormReader in(source, regrid2x::fine_unit, "fine");
    double held[1];
    try {
      for (std::size_t r = 0; r < wanted.size(); ++r) {
        in.readrecord(held);
        if (std::bit_cast<std::uint64_t>(held[0]) != wanted[r])
          wrong.add("reader: line " + std::to_string(r + 1) + " " + file.substr(r * 12, 11));
      }
    } catch (const Failed& f) {
      wrong.add("reader failed with " + std::to_string(static_cast<int>(f.e)) + " at exponent " +
                std::to_string(exponent));
    }
    // Beyond the range: a conversion error, even for a value never used;
    // for a reader of fine files the writer's own 1.7977+308 is the
    // largest double.
    for (const std::string& line : beyond_range) {
      ++beyond;
      for (const std::uint32_t unused : {0u, 1u}) {
        MemorySource one(line);
        FreeFormReader r(one, regrid2x::fine_unit, "fine");
        try {
          r.readrecord(held, unused);
          wrong.add("beyond the range, read: " + line);
        } catch (const Failed& f) {
          if (f.e != Error::InputConversion)
            wrong.add("beyond the range, error " + std::to_string(static_cast<int>(f.e)) + ": " + line);
        }
      }
      MemorySource one(line);
      FreeFormReader fine(one, regrid2x::fine_unit, "fine");
      fine.take_fine_writers_largest_text();
      const bool largest = line.substr(1, 10) == "1.7977+308";
      try {
        fine.readrecord(held);
        const double want = negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
        if (!largest || held[0] != want) wrong.add("beyond the range, read from a fine file: " + line);
      } catch (const Failed& f) {
        if (largest || f.e != Error::InputConversion) wrong.add("a fine file's " + line);
      }
    }
  });
  regrid2x::set_failure_hook(nullptr);
  EXPECT_EQ(wrong.count(), 0u) << wrong.first();
  EXPECT_EQ(texts.load(), std::size_t{2} * exponents * (last_digits - first_digits + 1));
  // Of the texts whose value is a normal double, the tier decides nearly
  // all; it leaves the others (below the normal range, beyond it) to the
  // reader's other tiers.
  EXPECT_LT(declined.load(), texts.load() / 1000) << declined.load() << " declined";
  EXPECT_EQ(beyond.load(), std::size_t{2} * (99999 - 17977 + 1)) << "1.7977+308 to 9.9999+308, both signs";
  std::printf("%zu texts, %zu of normal value declined by the fine files' own tier, %zu beyond the range\n",
              texts.load(), declined.load(), beyond.load());
}

TEST(DecimalExhaustive, ZeroOfTheWriter) {
  double v = -1;
  ASSERT_TRUE(regrid2x::decimal_detail::fine_form_decimal("0.0000E+00      ", 10, v));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(v), 0u);
}

}  // namespace
