/*
 * Turns the characters of one entry into a double and a repeat count, in two ways. The quick one
 * works on a span of text and returns null for whatever it cannot settle. The other is a state
 * machine: take moves it on by one character and gathers significant digits and a decimal
 * position, finish judges the state it stopped in, and convert rebuilds a normalised decimal text
 * for from_chars. Its state builds up from call to call, so each entry needs a fresh builder.
 */
#include "numbers/numscan.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

#include "numbers/decimal.h"

namespace regrid2x {
namespace {

using decimal_detail::is_digit;
bool is_sign(char c) { return c == '+' || c == '-'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_exponent_letter(char c) {
  const char l = lower(c);
  return l == 'e' || l == 'd' || l == 'q';
}

}  // namespace

// Tiers 3 and 4.
const char* scan_plain_number(const char* p, const char* end, bool end_of_input, double& v) {
  const char* first = p;
  if (p < end && *p == '+')
    first = ++p;  // from_chars takes no plus sign
  else if (p < end && *p == '-')
    ++first;
  // Keeps out what from_chars would accept by itself: the words inf and nan, and the second sign
  // of "+-5".
  if (first == end || !(is_digit(*first) || *first == '.')) return nullptr;
  // Either tier stops at the first character that does not continue the
  // form, and the entry is plain when that character ends the entry.
  if (const char* next = fast_decimal(p, end, v)) {
    return (next == end ? end_of_input : ends_entry(*next)) ? next : nullptr;
  }
  // A plain entry of more than 48 characters is rare enough for the careful
  // path, and a short span keeps from_chars from looking further ahead.
  const bool whole_input = end - p <= 48;
  const char* const limit = whole_input ? end : p + 48;
  const auto [next, ec] = std::from_chars(p, limit, v);
  if (ec != std::errc()) return nullptr;
  // Reaching a limit that cuts the input short proves nothing about the next character, so a
  // number that fills all 48 characters is declined too.
  if (next == limit ? !(whole_input && end_of_input) : !ends_entry(*next)) return nullptr;
  return next;
}

// Leading zeros are not stored but still place the point: "0.0012" leaves digits 12 and point_ -2,
// that is 0.12 x 10^-2. Whole-number digits past max_digits still raise point_, so the magnitude
// stays right.
void EntryBuilder::digit(char c, bool fraction) {
  if (ndigits_ == 0 && c == '0') {
    if (fraction) --point_;
    return;
  }
  if (ndigits_ < max_digits) {
    digits_[ndigits_++] = c;
  } else if (c != '0') {
    sticky_ = true;
  }
  if (!fraction) ++point_;
}

bool EntryBuilder::take(char c) {
  switch (state_) {
    case State::Start:
    case State::Sign:
      if (is_digit(c)) {
        state_ = State::Int;
        if (!signed_ && !star_seen_) repeat_ = static_cast<std::uint64_t>(c - '0');
        digit(c, false);
        return true;
      }
      if (c == '.') {
        state_ = State::PointOnly;
        return true;
      }
      if (state_ == State::Start && is_sign(c)) {
        state_ = State::Sign;
        signed_ = true;
        negative_ = c == '-';
        return true;
      }
      if (lower(c) == 'i' || lower(c) == 'n') {
        state_ = State::Word;
        word_[nword_++] = lower(c);
        return true;
      }
      return false;
    case State::Int:
      if (is_digit(c)) {
        // The bound keeps the next step from wrapping; plain numbers with many digits pass here
        // too, since a '*' may yet follow.
        if (repeat_ < std::numeric_limits<std::uint64_t>::max() / 10)
          repeat_ = repeat_ * 10 + static_cast<std::uint64_t>(c - '0');
        digit(c, false);
        return true;
      }
      if (c == '*' && !signed_ && !star_seen_) {
        if (repeat_ == 0) return false;  // a repeat count must be positive
        repeat_count_ = repeat_;
        star_seen_ = true;
        state_ = State::Start;
        // The digits so far were the repeat count, so the value starts from nothing; back in
        // Start, it may have its own sign, as in "3*-1.5".
        ndigits_ = 0;
        point_ = 0;
        sticky_ = false;
        return true;
      }
      if (c == '.') {
        state_ = State::Frac;
        return true;
      }
      break;
    case State::PointOnly:
      if (!is_digit(c)) return false;
      state_ = State::Frac;
      digit(c, true);
      return true;
    case State::Frac:
      if (is_digit(c)) {
        digit(c, true);
        return true;
      }
      break;
    case State::ExpMark:
      if (is_sign(c)) {
        state_ = State::ExpSign;
        exp_negative_ = c == '-';
        return true;
      }
      [[fallthrough]];
    case State::ExpSign:
    case State::Exp:
      if (!is_digit(c)) return false;
      state_ = State::Exp;
      // Further digits are dropped, which keeps exponent_ below 10^10 and the sum in convert far
      // from overflow.
      if (exponent_ < 1'000'000'000) exponent_ = exponent_ * 10 + (c - '0');
      return true;
    case State::Word:
      // The buffer holds exactly the eight letters of "infinity"; a ninth is refused before it
      // could be written.
      if (nword_ == static_cast<int>(sizeof word_) || lower(c) < 'a' || lower(c) > 'z') return false;
      word_[nword_++] = lower(c);
      return true;
  }
  // In Int or Frac: only an exponent may follow.
  if (is_exponent_letter(c)) {
    state_ = State::ExpMark;
    return true;
  }
  // A sign straight after the digits starts the exponent: "1.5-3" is 1.5 x 10^-3.
  if (is_sign(c)) {
    state_ = State::ExpSign;
    exp_negative_ = c == '-';
    return true;
  }
  return false;
}

EntryStatus EntryBuilder::finish(Entry& out) const {
  out.repeat = repeat_count_;
  out.has_value = false;
  switch (state_) {
    case State::Start:
      return star_seen_ ? EntryStatus::Ok : EntryStatus::SyntaxError;  // r*: nulls
    case State::Int:
    case State::Frac:
    case State::Exp:
      out.has_value = true;
      return convert(out.value);
    case State::Word: {
      const std::string_view w(word_, static_cast<std::size_t>(nword_));
      double v;
      if (w == "inf" || w == "infinity") {
        v = std::numeric_limits<double>::infinity();
      } else if (w == "nan") {
        v = std::numeric_limits<double>::quiet_NaN();
      } else {
        return EntryStatus::SyntaxError;
      }
      out.has_value = true;
      out.value = negative_ ? -v : v;
      return EntryStatus::Ok;
    }
    default:
      // The entry broke off early, as in "-", ".", "1e" or "1e+".
      return EntryStatus::SyntaxError;
  }
}

EntryStatus EntryBuilder::convert(double& v) const {
  const double zero = negative_ ? -0.0 : 0.0;
  // Must come before the range tests: "0e999" is zero, not an overflow.
  if (ndigits_ == 0) {
    v = zero;
    return EntryStatus::Ok;
  }
  const std::int64_t e10 = point_ + (exp_negative_ ? -exponent_ : exponent_);
  // 0.d... x 10^e10 lies in [10^(e10-1), 10^e10).
  if (e10 > 310) return EntryStatus::ConversionError;
  if (e10 < -330) {
    v = zero;  // below half the smallest double
    return EntryStatus::Ok;
  }
  char text[max_digits + 32];
  char* t = text;
  if (negative_) *t++ = '-';
  *t++ = '0';
  *t++ = '.';
  std::memcpy(t, digits_, static_cast<std::size_t>(ndigits_));
  t += ndigits_;
  // Lifts the value just above the kept digits, so that a cut-off tail cannot pass for an exact
  // tie.
  if (sticky_) *t++ = '1';
  *t++ = 'e';
  t = std::to_chars(t, text + sizeof text, e10).ptr;
  const auto [ptr, ec] = std::from_chars(text, t, v);
  if (ec == std::errc::result_out_of_range) {
    // Out of range is an overflow for a value of at least 1, else it
    // rounds to zero.
    if (e10 > 0) return EntryStatus::ConversionError;
    v = zero;
    return EntryStatus::Ok;
  }
  if (ec != std::errc() || ptr != t) return EntryStatus::ConversionError;
  return EntryStatus::Ok;
}

}  // namespace regrid2x
