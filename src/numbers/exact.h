// The exact stage: a decimal of any number of significant digits to the
// nearest double, by the standard library's exact conversion, with the
// range rules of the whole reader.  Tier 4 of the chain (numbers/convert.h),
// and the careful path's conversion.
#pragma once

#include <cstdint>

namespace regrid2x {

// A decimal by its significant digits: (-1)^negative x 0.d1 d2 ... dn x
// 10^point, with a 1 after dn when sticky.
struct DecimalDigits {
  bool negative = false;
  const char* digits = nullptr;  // n ASCII digits, the first not 0; none for a zero
  int count = 0;                 // n
  bool sticky = false;           // a non-zero digit beyond them, left out
  std::int64_t point = 0;
};

// Enough significant digits to round any decimal correctly to a double (at
// most 767 can matter); the rest only makes the value sticky.
inline constexpr int exact_digits = 800;

// The significant digits of a decimal, taken one digit at a time in the
// order its text gives them.
class SignificantDigits {
 public:
  // The next digit, before the point or after it.
  void take(char digit, bool fraction) {
    if (count_ == 0 && digit == '0') {
      if (fraction) --point_;
      return;
    }
    if (count_ < exact_digits) {
      digits_[count_++] = digit;
    } else if (digit != '0') {
      sticky_ = true;
    }
    if (!fraction) ++point_;
  }
  // The decimal they make with its sign and an exponent of ten.
  DecimalDigits decimal(bool negative, std::int64_t exponent) const {
    return {negative, digits_, count_, sticky_, point_ + exponent};
  }

 private:
  char digits_[exact_digits];
  int count_ = 0;
  bool sticky_ = false;
  std::int64_t point_ = 0;  // value = 0.digits_ x 10^point_
};

enum class ExactStatus { Ok, TooLarge };

// Ok with the nearest double in v (a value below half the smallest double
// is the zero of its sign), or TooLarge for a value beyond the range of a
// double.  Needs count <= exact_digits.
ExactStatus exact_decimal(const DecimalDigits& d, double& v);

}  // namespace regrid2x
