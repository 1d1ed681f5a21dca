// The free-form reader: records of numbers from a file or standard input.
//
// Each record starts at the beginning of the next line; values are separated
// by blanks, tabs, a comma with blanks around it, or line ends, so a record
// may span lines and blank lines are passed over.  Two commas with only
// blanks between them give a null value, a slash ends the record at once,
// and r*c gives c r times (r* gives r nulls); a null or cut-off value leaves
// its holding place as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/fail.h"

namespace regrid2x {

class FreeFormReader {
 public:
  static constexpr std::size_t default_capacity = std::size_t{1} << 17;
  // Bytes past the end of what was read that may be looked at: some
  // scanners look ahead by whole words.
  static constexpr std::size_t slack = 64;

  // Reads from fd, which stays owned by the caller.  unit and file name the
  // input in diagnostics.
  FreeFormReader(int fd, int unit, std::string file,
                 std::size_t capacity = default_capacity);

  // Moves to the start of the next line and reads held.size() values into
  // held.  Ends the run on end of file, a syntax error or a value that does
  // not convert.  Bit j of unused marks a value the caller never looks at:
  // its entry is checked as strictly as any, but held[j] may be left as it
  // was.
  void readrecord(std::span<double> held, std::uint32_t unused = 0);

 private:
  bool read_plain_line(std::span<double> held, std::uint32_t unused);
  const char* scan_number_out_of_line(const char* p, double& v) const;
  bool refill();
  bool skip_line();
  int next_nonblank();
  void read_entry(std::span<double> held, std::size_t& count);
  [[noreturn]] void fail_with(Error e) const;

  // Texts of unused values already checked.  The coordinates of a saved
  // state repeat from line to line (x) and from column to column (z): a
  // value spelled the same, and ended the same way, is the same value, so it
  // needs no second check.  A hash of a text's first sixteen bytes picks a
  // set of two slots; a text found in neither replaces the one of the two
  // found or stored less recently, so that two texts of one column that
  // share a set both stay, and values that never repeat (a W file's fourth)
  // mostly replace each other.  The hash only picks the set: whether a text
  // was seen is decided by comparing the text itself.
  struct CheckedSet {
    alignas(16) char text[2][32];
    std::uint8_t length[2] = {0, 0};  // 0: none yet
    std::uint8_t newer = 0;           // the slot found or stored last
  };
  static constexpr int checked_set_bits = 8;
  static constexpr std::size_t checked_sets = std::size_t{1} << checked_set_bits;
  CheckedSet& checked_set(const char* p, int length);
  static int seen_in(const CheckedSet& set, const char* p, int length);
  void remember_line_start(const char* next);

  int fd_;
  int unit_;
  std::string file_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  bool eof_ = false;
  bool at_line_start_ = true;
  std::unique_ptr<CheckedSet[]> checked_;  // checked_sets of them
  // The start of the last common record's line up to its second entry
  // (see read_plain_line).
  struct LineStart {
    alignas(16) char text[64];
    std::uint32_t length = 0;  // 0: none
  };
  bool same_line_start(const char* line) const;
  LineStart line_start_;
};

}  // namespace regrid2x
