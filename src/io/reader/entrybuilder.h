// The free-form reader's careful path: one entry (a number, a repeat r*c or
// r*) taken one character at a time, however long, wherever it lies in the
// input.
//
// A number is an optional sign, digits with at most one decimal point (at
// least one digit in all), then optionally an exponent: one of E, D, Q in
// either case followed by an optionally signed integer, or a sign followed
// directly by the integer.  The words INF, INFINITY and NAN, in any case and
// optionally signed, are numbers too.  Every number converts to the nearest
// double.
#pragma once

#include <cstdint>

#include "numbers/exact.h"

namespace regrid2x {

// Characters that end an entry: blank, tab, comma, slash, line feed.
inline bool ends_entry(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/' || c == '\n'; }

enum class EntryStatus { Ok, SyntaxError, ConversionError };

struct Entry {
  std::uint64_t repeat = 1;  // how many values the entry supplies
  bool has_value = false;    // false for the null values of r*
  double value = 0.0;
};

class EntryBuilder {
 public:
  // Takes the next character (never one that ends_entry); false when the
  // character breaks the syntax.
  bool take(char c);
  // After the last character.
  EntryStatus finish(Entry& out) const;

 private:
  enum class State : std::uint8_t { Start, Sign, Int, PointOnly, Frac, ExpMark, ExpSign, Exp, Word };

  EntryStatus convert(double& v) const;

  State state_ = State::Start;
  bool negative_ = false;
  bool signed_ = false;
  bool star_seen_ = false;
  std::uint64_t repeat_ = 0;  // the leading digits, should a '*' follow
  std::uint64_t repeat_count_ = 1;
  SignificantDigits digits_;
  bool exp_negative_ = false;
  std::int64_t exponent_ = 0;
  char word_[8];
  int nword_ = 0;
};

}  // namespace regrid2x
