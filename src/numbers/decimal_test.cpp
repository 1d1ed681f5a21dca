// The decimal scanner's fast path against the standard library's exact
// conversion.
#include "numbers/decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "numbers/convert.h"
#include "numbers/scitext.h"

namespace {

// Where the fast path decides, it must agree with from_chars bit for bit,
// and read the same text.
void check(const std::string& s, std::uint64_t& decided) {
  double fast = 0, exact = 0;
  const char* end = regrid2x::decimal_detail::fast_decimal(s.data(), s.data() + s.size(), fast);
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

// (q * log2_10_q16) >> 16 is floor(q log2(10)) for every power of the table:
// q log2(10) is never within 10^-4 of an integer there, far more than the
// error of the long double product.
TEST(FastDecimal, BinaryExponentOfEveryPowerOfTen) {
  using namespace regrid2x::decimal_detail;
  for (int q = regrid2x::pow5::smallest; q <= regrid2x::pow5::largest; ++q) {
    const long double exact = static_cast<long double>(q) * 3.32192809488736234787031942948939L;
    EXPECT_EQ((q * log2_10_q16) >> 16, static_cast<int>(std::floor(exact))) << "q = " << q;
  }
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
                        "1.7976931348623158e308", "0.5", "-0", "00.000", "4.9406564584124654e-324", "1e-342", "1e-343",
                        "123456789012345678e-5", "0.99697302072774796", "3.9062500000000000E-003"}) {
    check(s, decided);
  }
  EXPECT_GT(decided, 800000u) << "the fast path decides the common cases";
}

// The simulation's own form, for an entry of known length (the text up to
// its first blank, as the reader gives it).  Where the path decides, it must
// agree with from_chars on the whole entry; on that form it must decide
// nearly always; it may look ahead, so every text is padded.
void check_fixed(const std::string& s, std::uint64_t& decided) {
  const std::string padded = s + std::string(40, ' ');
  const auto length = static_cast<int>(padded.find(' '));
  double fixed = 0, exact = 0;
  if (length == 0 || !regrid2x::decimal_detail::fixed_form_decimal(padded.data(), length, fixed)) return;
  const auto r = std::from_chars(padded.data(), padded.data() + length, exact);
  if (r.ec == std::errc::result_out_of_range) {
    ASSERT_EQ(fixed, 0.0) << s;  // below the range: the zero of its sign
    ++decided;
    return;
  }
  ASSERT_EQ(r.ec, std::errc()) << s;
  ASSERT_EQ(r.ptr - padded.data(), length) << s << ": the form is the whole entry";
  ASSERT_EQ(std::bit_cast<std::uint64_t>(fixed), std::bit_cast<std::uint64_t>(exact)) << s;
  ++decided;
}

// d.dddddddddddddddd E-ddd with three exponent digits, as the simulation writes it.
std::string three_digit_exponent(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.16E", v);
  std::string s = buf;
  const std::size_t e = s.find('E');
  std::string digits = s.substr(e + 2);
  while (digits.size() < 3) digits = "0" + digits;
  return s.substr(0, e + 2) + digits;
}

TEST(FastDecimal, FixedFormAgreesAndDecides) {
  std::mt19937_64 random(1729);
  std::uniform_real_distribution<double> unit(0.1, 1000.0);
  std::uint64_t decided = 0, offered = 0;
  char buf[64];
  for (int i = 0; i < 200000; ++i) {
    const double v = (random() & 1 ? -1 : 1) * unit(random);
    // Seventeen significant digits in the plain form, the point after
    // one, two or three digits.
    const double m = std::fabs(v);
    std::snprintf(buf, sizeof buf, m < 1 ? "%.17f" : m < 10 ? "%.16f" : m < 100 ? "%.15f" : "%.14f", v);
    check_fixed(buf, decided);
    const double w = std::bit_cast<double>(random() & 0xFFEFFFFFFFFFFFFFu);
    check_fixed(three_digit_exponent(w), decided);
    offered += 2;
  }
  for (const char* s : {"0.00000000000000000", "-0.00000000000000000", "3.9062500000000000E-003", "0.99697302072774796",
                        "10.068757197994227", "-123.45678901234567", "1.7976931348623157E+308",
                        "4.9406564584124654E-324", "9.9999999999999999E-999", "1.0000000000000000E+999"}) {
    check_fixed(s, decided);
    ++offered;
  }
  EXPECT_GT(decided, offered * 99 / 100);
  // Texts near the form, and random texts of its characters: decided or
  // not, never different from the exact conversion.
  const std::string alphabet = "0123456789.eE+- ";
  for (int i = 0; i < 300000; ++i) {
    std::string s = i % 2 == 0 ? three_digit_exponent(std::bit_cast<double>(random())) : "";
    if (s.empty()) {
      const int n = 1 + static_cast<int>(random() % 26);
      for (int c = 0; c < n; ++c) s += alphabet[random() % alphabet.size()];
    } else {
      s[random() % s.size()] = alphabet[random() % alphabet.size()];
    }
    std::uint64_t ignored = 0;
    check_fixed(s, ignored);
  }
}

// The fine files' own text, as the number text writes it: where the
// fine-form path decides it must agree with from_chars (given the text
// with an E before a sign-only exponent) on value and end, and it must
// decide every normal value within the range.
TEST(FastDecimal, FineFormAgreesAndDecides) {
  std::mt19937_64 random(4711);
  std::uint64_t decided = 0, offered = 0;
  const std::string alphabet = "0123456789.E+- ";
  for (int i = 0; i < 400000; ++i) {
    const double v = std::bit_cast<double>(random());
    if (!std::isfinite(v)) continue;
    const regrid2x::SciText t = regrid2x::scitext(v);
    std::string text(t.data(), t.size());
    if (i % 4 == 3) text[1 + random() % 10] = alphabet[random() % alphabet.size()];  // near the form
    const std::string entry = text.substr(text[0] == ' ' ? 1 : 0);
    std::string standard = entry;
    const std::size_t sign = entry.find_last_of("+-");
    if (sign != std::string::npos && sign > 1 && entry[sign - 1] != 'E') {
      standard = entry.substr(0, sign) + 'e';
      standard += entry.substr(sign);
    }
    const std::string padded = entry + std::string(16, ' ');
    const auto length = static_cast<int>(entry.size());
    double fine = 0, exact = 0;
    const bool taken = regrid2x::decimal_detail::fine_form_decimal(padded.data(), length, fine);
    const auto r = std::from_chars(standard.data(), standard.data() + standard.size(), exact);
    const bool normal_in_range = r.ec == std::errc() && r.ptr == standard.data() + standard.size() &&
                                 std::fabs(exact) >= std::numeric_limits<double>::min();
    if (i % 4 != 3 && normal_in_range) {
      ++offered;
      ASSERT_TRUE(taken) << entry;
    }
    if (!taken) continue;
    ++decided;
    if (r.ec == std::errc::result_out_of_range) {  // below the range: zero, as the reader reads it
      ASSERT_EQ(fine, 0.0) << entry;
      continue;
    }
    ASSERT_EQ(r.ec, std::errc()) << entry;
    ASSERT_EQ(r.ptr, standard.data() + standard.size()) << entry << ": the form is the whole entry";
    ASSERT_EQ(std::bit_cast<std::uint64_t>(fine), std::bit_cast<std::uint64_t>(exact)) << entry;
  }
  EXPECT_GT(offered, 200000u);
  EXPECT_GE(decided, offered);
  // Random texts of the form's characters and about its length: taken only
  // where they are a number of the form, with its value.
  for (int i = 0; i < 300000; ++i) {
    std::string s;
    const int n = 9 + static_cast<int>(random() % 4);
    for (int c = 0; c < n; ++c) s += "0123456789.E+-"[random() % 14];
    const std::string padded = s + std::string(16, ' ');
    double fine = 0, exact = 0;
    if (!regrid2x::decimal_detail::fine_form_decimal(padded.data(), n, fine)) continue;
    std::string standard = s;
    const std::size_t sign = s.find_last_of("+-");
    if (sign != std::string::npos && sign > 1 && s[sign - 1] != 'E') {
      standard.insert(standard.begin() + static_cast<std::ptrdiff_t>(sign), 'e');
    }
    const auto r = std::from_chars(standard.data(), standard.data() + standard.size(), exact);
    ASSERT_TRUE(r.ec == std::errc() || r.ec == std::errc::result_out_of_range) << s;
    ASSERT_EQ(r.ptr, standard.data() + standard.size()) << s;
    if (r.ec == std::errc()) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(fine), std::bit_cast<std::uint64_t>(exact)) << s;
    }
  }
}

}  // namespace
