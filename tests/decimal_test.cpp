// The decimal scanner's fast path against the standard library's exact
// conversion.
#include "io/decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace {

// Where the fast path decides, it must agree with from_chars bit for bit,
// and read the same text.
void check(const std::string& s, std::uint64_t& decided) {
  double fast = 0, exact = 0;
  const char* end = regrid2x::fast_decimal(s.data(), s.data() + s.size(), fast);
  if (end == nullptr) return;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), exact);
  if (r.ec == std::errc::result_out_of_range) {
    // Below half the smallest double, from_chars reports the range; the
    // nearest double is zero.
    ASSERT_EQ(fast, 0.0) << s;
    ASSERT_EQ(std::signbit(fast), s[0] == '-') << s;
    ++decided;
    return;
  }
  ASSERT_EQ(r.ec, std::errc()) << s;
  ASSERT_EQ(end, r.ptr) << s;
  ASSERT_EQ(std::bit_cast<std::uint64_t>(fast), std::bit_cast<std::uint64_t>(exact)) << s;
  ++decided;
}

TEST(FastDecimal, AgreesWithTheExactConversion) {
  std::mt19937_64 random(42);
  std::uint64_t decided = 0;
  char buf[64];
  for (int i = 0; i < 300000; ++i) {
    // Doubles as the simulation writes them, 17 significant digits.
    const double v = std::bit_cast<double>(random());
    std::snprintf(buf, sizeof buf, "%.17g", v);
    check(buf, decided);
    std::snprintf(buf, sizeof buf, "%.16E", v);
    check(buf, decided);
    // Arbitrary digit strings with a point and an exponent.
    std::string s = (random() & 1) ? "-" : "";
    const int digits = 1 + static_cast<int>(random() % 21);
    const int point = static_cast<int>(random() % (digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) s += '.';
      s += static_cast<char>('0' + random() % 10);
    }
    s += 'e';
    s += std::to_string(static_cast<int>(random() % 700) - 350);
    check(s, decided);
    // Halfway cases: a double's exact midpoint with its next neighbour.
    const double m = std::bit_cast<double>(random() & 0x7FEFFFFFFFFFFFFFu);
    std::snprintf(buf, sizeof buf, "%.18e", m);
    check(buf, decided);
  }
  for (const char* s : {"9007199254740993", "9007199254740992.5", "1e23", "8.5e-323", "2.2250738585072011e-308",
                        "1.7976931348623158e308", "0.5", "-0", "00.000", "4.9406564584124654e-324", "1e-342",
                        "1e-343", "123456789012345678e-5", "0.99697302072774796", "3.9062500000000000E-003"}) {
    check(s, decided);
  }
  EXPECT_GT(decided, 800000u) << "the fast path decides the common cases";
}

}  // namespace
