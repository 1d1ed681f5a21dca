/*
 * Parses one entry as a state machine: take moves state_ on by one character while gathering
 * signs, digits, exponent and repeat count, and finish judges from the state reached whether the
 * entry is complete, then converts it. The characters must come in order, and a false return from
 * take ends the attempt. A builder serves a single entry, since nothing resets all its fields.
 */
#include "io/reader/entrybuilder.h"

#include <limits>
#include <string_view>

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

bool EntryBuilder::take(char c) {
  switch (state_) {
    case State::Start:
    case State::Sign:
      if (is_digit(c)) {
        state_ = State::Int;
        // Leading digits may turn out to be a value or a repeat count, so both are gathered until
        // a '*' decides.
        if (!signed_ && !star_seen_) repeat_ = static_cast<std::uint64_t>(c - '0');
        digits_.take(c, false);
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
        // Stops growing before it could wrap: below this limit, ten times the count plus 9 still
        // fits. A longer count just stays huge.
        if (repeat_ < std::numeric_limits<std::uint64_t>::max() / 10)
          repeat_ = repeat_ * 10 + static_cast<std::uint64_t>(c - '0');
        digits_.take(c, false);
        return true;
      }
      if (c == '*' && !signed_ && !star_seen_) {
        if (repeat_ == 0) return false;  // a repeat count must be positive
        repeat_count_ = repeat_;
        star_seen_ = true;
        // What follows the '*' is parsed afresh, sign included: in 3*-2.5 the 3 leaves the digits
        // and lives on in repeat_count_.
        state_ = State::Start;
        digits_ = SignificantDigits();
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
      digits_.take(c, true);
      return true;
    case State::Frac:
      if (is_digit(c)) {
        digits_.take(c, true);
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
      // Growth stops at a thousand million, so the exponent stays below 10^10 and cannot overflow
      // however many digits follow.
      if (exponent_ < 1'000'000'000) exponent_ = exponent_ * 10 + (c - '0');
      return true;
    case State::Word:
      // word_ holds eight letters, just enough for infinity; a ninth is refused before it is
      // stored.
      if (nword_ == static_cast<int>(sizeof word_) || lower(c) < 'a' || lower(c) > 'z') return false;
      word_[nword_++] = lower(c);
      return true;
  }
  // In Int or Frac: only an exponent may follow.
  if (is_exponent_letter(c)) {
    state_ = State::ExpMark;
    return true;
  }
  // A sign alone can open the exponent: 1.5+3 reads as 1.5E+3.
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
      // Sign, PointOnly, ExpMark and ExpSign end here: a bare +, a bare point and 1E each lack a
      // digit.
      return EntryStatus::SyntaxError;
  }
}

EntryStatus EntryBuilder::convert(double& v) const {
  const ExactStatus status = exact_decimal(digits_.decimal(negative_, exp_negative_ ? -exponent_ : exponent_), v);
  return status == ExactStatus::Ok ? EntryStatus::Ok : EntryStatus::ConversionError;
}

}  // namespace regrid2x
