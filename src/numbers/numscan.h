// Layer numbers: the number kernels (decimal scanner, power table, number
// scanner, number text), pure functions on bytes and doubles with no system
// calls; uses nothing of the project.
//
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

#include "numbers/decimal.h"

namespace regrid2x {

// Characters that end an entry: blank, tab, comma, slash, line feed.
inline bool ends_entry(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/' || c == '\n'; }

// The tiers of a decimal conversion, in the order the free-form reader
// tries them.  Each takes the text of one entry and either gives its
// correctly rounded double or declines; a tier that declines leaves the
// entry to the next.
//  1. fixed_entry_decimal (decimal.h), for an entry whose length the reader
//     knows: the simulation's own form, seventeen or eighteen digits with
//     their point and an exponent of three digits, or none.
//  2. fine_entry_decimal (decimal.h), the same for the fine files' own
//     11-character text.  Both end in the one value stage, to_double:
//     one exact operation or Eisel-Lemire; they decline every other form,
//     results below the normal range or beyond the range of a double, and
//     an ambiguous product.
//  3. fast_decimal (decimal.h): [-]digits[.digits][(e|E)[sign]digits] with
//     at most 19 significant digits, through the same value stage.
//  4. std::from_chars: the same form with any number of digits, up to 48
//     characters; exact.  Declines other forms, longer entries and values
//     out of range.
//  5. EntryBuilder (below): any entry, however long, one character at a
//     time; gives the value, the repeat, or a syntax or conversion error.
// scan_plain_number chains tiers 3 and 4; when it declines, the free-form
// reader gives the entry to the fifth.
//
// The entry lies whole in [p, end); end_of_input says that end ends the
// entry too.  Returns the end of the entry with its value in v, or nullptr
// (another form, an entry running past end, a value out of range).
const char* scan_plain_number(const char* p, const char* end, bool end_of_input, double& v);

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
  enum class State : std::uint8_t { Start, Sign, Int, PointOnly, Frac, ExpMark, ExpSign, Exp, Word };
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
  bool sticky_ = false;     // a non-zero digit beyond max_digits
  std::int64_t point_ = 0;  // value = 0.digits_ x 10^(point_ + exponent)
  bool exp_negative_ = false;
  std::int64_t exponent_ = 0;
  char word_[8];
  int nword_ = 0;
};

}  // namespace regrid2x
