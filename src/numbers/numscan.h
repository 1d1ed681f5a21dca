// The number scanner: one free-form entry (a number, a repeat entry r*c or
// r*) from its characters.
//
// A number is an optional sign, digits with at most one decimal point (at
// least one digit in all), then optionally an exponent: one of E, D, Q in
// either case followed by an optionally signed integer, or a sign followed
// directly by the integer.  The words INF, INFINITY and NAN, in any case and
// optionally signed, are numbers too.  Every number converts to the nearest
// double.
#pragma once

#include <cstdint>

namespace regrid2x {

// Characters that end an entry: blank, tab, comma, slash, line feed.
inline bool ends_entry(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == '/' || c == '\n';
}

// The common entry, a plain decimal number with an E exponent or none,
// lying whole in [p, end).  Returns the end of the entry with its value in v,
// or nullptr when it cannot decide (another form, an entry running past end,
// a value out of range); the careful path then reads the entry again.
// end_of_input says that end ends the entry too.  Bytes up to readable_end
// (at or after end) may be looked at, though the entry lies before end.
const char* scan_plain_number(const char* p, const char* end, const char* readable_end,
                              bool end_of_input, double& v);

enum class EntryStatus { Ok, SyntaxError, ConversionError };

struct Entry {
  std::uint64_t repeat = 1;  // how many values the entry supplies
  bool has_value = false;    // false for the null values of r*
  double value = 0.0;
};

// The careful path: takes any entry one character at a time, however long,
// wherever it lies in the input.
class EntryBuilder {
 public:
  // Takes the next character (never one that ends_entry); false when the
  // character breaks the syntax.
  bool take(char c);
  // After the last character.
  EntryStatus finish(Entry& out) const;

 private:
  enum class State : std::uint8_t {
    Start, Sign, Int, PointOnly, Frac, ExpMark, ExpSign, Exp, Word
  };
  // Enough significant digits to round any decimal correctly to a double
  // (at most 767 can matter), with one sticky digit for the rest.
  static constexpr int max_digits = 800;

  void digit(char c, bool fraction);
  EntryStatus convert(double& v) const;

  State state_ = State::Start;
  bool negative_ = false;
  bool signed_ = false;
  bool star_seen_ = false;
  std::uint64_t repeat_ = 0;  // the leading digits, should a '*' follow
  std::uint64_t repeat_count_ = 1;
  char digits_[max_digits];
  int ndigits_ = 0;
  bool sticky_ = false;       // a non-zero digit beyond max_digits
  std::int64_t point_ = 0;    // value = 0.digits_ x 10^(point_ + exponent)
  bool exp_negative_ = false;
  std::int64_t exponent_ = 0;
  char word_[8];
  int nword_ = 0;
};

}  // namespace regrid2x
