// The scientific number text, against its table and the exact conversion.
#include "numbers/scitext.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "support/scitext_oracle.h"

namespace {

using regrid2x::scitext;

std::string text(double v) {
  const auto t = scitext(v);
  return std::string(t.data(), t.size());
}

std::string oracle(double v) { return testing_support::scitext_oracle(v); }

TEST(SciText, Table) {
  const struct {
    double v;
    const char* expected;
  } cases[] = {
      {1.0, " 1.0000E+00"},
      {-1.0, "-1.0000E+00"},
      {0.5, " 5.0000E-01"},
      {4.0, " 4.0000E+00"},
      {123.456, " 1.2346E+02"},
      {-0.000123456, "-1.2346E-04"},
      {0.1, " 1.0000E-01"},
      {2.0 / 3.0, " 6.6667E-01"},
      {0.001953125, " 1.9531E-03"},
      {0.00390625, " 3.9062E-03"},  // exact tie, the even digit stays
      {1.40625, " 1.4062E+00"},     // exact tie, the even digit stays
      {1.09375, " 1.0938E+00"},     // exact tie, the odd digit rounds up
      {12344.5, " 1.2344E+04"},
      {12345.5, " 1.2346E+04"},
      {99999.5, " 1.0000E+05"},   // tie, odd digit, carry into a new digit
      {9.99995, " 1.0000E+01"},   // the double lies just above
      {0.999995, " 9.9999E-01"},  // the double lies just below
      {1.0E99, " 1.0000E+99"},
      {9.99999E99, " 1.0000+100"},
      {1.0E100, " 1.0000+100"},
      {1.0E-99, " 1.0000E-99"},
      {9.99999E-100, " 1.0000E-99"},
      {9.99995E-100, " 9.9999-100"},
      {1.0E-100, " 1.0000-100"},
      {-2.5E-200, "-2.5000-200"},
      {1.7976931348623157E308, " 1.7977+308"},
      {0.0, " 0.0000E+00"},
      {-0.0, " 0.0000E+00"},
      {std::numeric_limits<double>::quiet_NaN(), "        NaN"},
      {-std::numeric_limits<double>::quiet_NaN(), "        NaN"},
      {std::bit_cast<double>(std::uint64_t{0x7FF0000000000001}), "        NaN"},
      {INFINITY, "   Infinity"},
      {-INFINITY, "  -Infinity"},
      {4.9406564584124654E-324, " 4.9407-324"},
      {2.2250738585072014E-308, " 2.2251-308"},
      {-0.25, "-2.5000E-01"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(c.v), c.expected) << c.v;
}

// Every double from its bits: one test, a quick form for every run; the
// environment variable REGRID2X_SCITEXT_VALUES asks for more.
TEST(SciText, AgreesWithTheExactConversion) {
  std::uint64_t n = 10'000'000;
  if (const char* env = std::getenv("REGRID2X_SCITEXT_VALUES")) n = std::strtoull(env, nullptr, 10);
  std::mt19937_64 random(20261220);
  std::uint64_t failures = 0;
  for (std::uint64_t i = 0; i < n && failures < 20; ++i) {
    const double v = std::bit_cast<double>(random());
    if (text(v) != oracle(v)) {
      ADD_FAILURE() << "bits " << std::hex << std::bit_cast<std::uint64_t>(v) << ": " << text(v) << " vs " << oracle(v);
      ++failures;
    }
  }
}

// The exact path on its own, which the fast path leaves only the rare
// values: it must be right for every value, not just for those; and the
// fast path must decline every exact tie rather than guess.
TEST(SciText, ExactPathAloneAndFastPathDeclinesTies) {
  std::mt19937_64 random(20261221);
  for (int i = 0; i < 1'000'000; ++i) {
    const double v = std::bit_cast<double>(random());
    char out[11];
    regrid2x::scitext_detail::exact_text(v, out);
    ASSERT_EQ(std::string(out, 11), oracle(v)) << std::hex << std::bit_cast<std::uint64_t>(v);
  }
  for (const double tie : {0.00390625, 1.40625, 1.09375, 12344.5, 99999.5, 12345500000.0}) {
    char out[11];
    EXPECT_FALSE(regrid2x::scitext_detail::fast_text(tie, out)) << tie;
  }
}

TEST(SciText, DigitsOfEveryFiveDigitNumber) {
  for (std::uint32_t n = 10000; n < 100000; ++n) {
    const std::string digits = std::to_string(n);
    for (unsigned negative = 0; negative < 2; ++negative) {
      char text[8];
      regrid2x::scitext_detail::signed_digit_text(n, negative, text);
      std::string expected(1, negative ? '-' : ' ');
      expected += digits.substr(0, 1) + "." + digits.substr(1);
      ASSERT_EQ(std::string(text, 7), expected) << n;
    }
  }
}

// Exact ties and their neighbours around rounding boundaries at every
// decimal exponent: values N.5 * 10^(e-4) that are doubles, the doubles
// next to them, and the powers of ten and their neighbours.
TEST(SciText, TiesAndBoundaries) {
  std::mt19937_64 random(7);
  std::uint64_t checked = 0;
  auto check = [&](double v) {
    for (double w : {v, std::nextafter(v, 0.0), std::nextafter(v, INFINITY), -v}) {
      if (!std::isfinite(w)) continue;
      ASSERT_EQ(text(w), oracle(w)) << std::hex << std::bit_cast<std::uint64_t>(w);
      ++checked;
    }
  };
  // Ties: (2N+1)/2 * 2^j for small N are exact doubles with a 5 in the
  // sixth significant digit when scaled suitably; multiples of 1/512 are
  // the run's own coordinates.
  for (int j = -1074; j <= 1000; j += 1) {
    for (int r = 0; r < 20; ++r) {
      const std::uint64_t N = 10000 + random() % 90000;
      check(std::ldexp(static_cast<double>(2 * N + 1), j));
    }
  }
  for (int i = 0; i <= 1 << 14; ++i) check(i / 512.0);
  auto parse = [](const std::string& s) {
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
  };
  for (int e = -323; e <= 308; ++e) {
    check(parse("1e" + std::to_string(e)));
    check(parse("9.99995e" + std::to_string(e - 1)));
    check(parse("1.00005e" + std::to_string(e)));
  }
  EXPECT_GT(checked, 100000u);
}

TEST(SciText, LayoutOfEveryText) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 100000; ++i) {
    const double v = std::bit_cast<double>(random());
    const std::string t = text(v);
    ASSERT_EQ(t.size(), 11u);
    ASSERT_NE(t[0], '+');
    ASSERT_EQ(t[0] == '-', std::isfinite(v) && v < 0) << t;
  }
}

}  // namespace
