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
#include <string_view>

#include "base/fail.h"
#include "io/files/iobuffer.h"
#include "io/files/streams.h"

namespace regrid2x {

class FreeFormReader {
 public:
  // 128 KiB a read: a saved state's file in about a hundred reads, and the
  // buffer stays in the second-level cache.
  static constexpr std::size_t default_capacity = std::size_t{1} << 17;
  // The remembered start of a line (see read_plain_line): up to four
  // 16-byte words, which hold a saved state's x field and its blanks.
  static constexpr std::size_t line_start_window = 64;
  // Bytes past the end of what was read that may be looked at: the
  // scanners read whole words (freeform.cpp checks that this covers them).
  static constexpr std::size_t slack = 64;

  // Reads from fd, which stays owned by the caller.  unit and file name the
  // input in diagnostics.
  FreeFormReader(int fd, int unit, std::string file, std::size_t capacity = default_capacity);
  // Reads from source, which outlives the reader.
  FreeFormReader(ByteSource& source, int unit, std::string file, std::size_t capacity = default_capacity);

  // The fine files' writer rounds every value from 1.79765e308 to the
  // largest double to the text 1.7977+308 (and so for negative values),
  // which lies beyond the range of a double.  A reader of fine files takes
  // that one text, signed or not and spelled exactly so, as the largest
  // double of its sign rather than as a conversion error.
  void take_fine_writers_largest_text() { take_largest_text_ = true; }
  // Which of those texts were taken: bit 0 the positive, bit 1 the negative.
  unsigned largest_texts_taken() const { return largest_texts_taken_; }

  // How many of the bytes read from the input are not yet taken: where the
  // reader stands, that many bytes before the end of what it read.
  std::size_t unread() const { return static_cast<std::size_t>(end_ - p_); }
  // Of the bytes read but not yet taken, those after the end of the line of
  // the last record: where what follows the records begins (none when that
  // line runs on past what was read).
  std::string_view unread_after_line() const;

  // Moves to the start of the next line and reads held.size() values into
  // held.  Ends the run on end of file, a syntax error or a value that does
  // not convert.  Bit j of unused marks a value the caller never looks at:
  // its entry is checked as strictly as any, but held[j] may be left as it
  // was.
  void readrecord(std::span<double> held, std::uint32_t unused = 0);

 private:
  struct EntryAt {
    int length;        // 0: not an entry of the common record
    const char* next;  // the next entry's first byte
  };
  bool read_plain_line(std::span<double> held, std::uint32_t unused);
  EntryAt find_entry(const char* p) const;
  bool take_entry(const char*& p, EntryAt e, std::size_t j, std::span<double> held, std::uint32_t unused);
  const char* plain_entry(const char* p, double& v) const;
  bool refill();
  bool skip_line();
  int next_nonblank();
  void read_entry(std::span<double> held, std::size_t& count);
  [[noreturn]] void fail_with(Error e) const;

  void remember_line_start(const char* next);

  bool largest_text(const char* text, std::size_t length, double& v);

  int fd_;
  ByteSource* source_ = nullptr;  // when set, read instead of fd_
  bool take_largest_text_ = false;
  unsigned largest_texts_taken_ = 0;
  int unit_;
  std::string file_;
  std::size_t capacity_;
  IoBuffer buffer_;
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  bool eof_ = false;
  bool at_line_start_ = true;
  // The start of the last common record's line up to its second entry
  // (see read_plain_line).
  struct LineStart {
    alignas(16) char text[line_start_window];
    std::uint32_t length = 0;  // 0: none
  };
  bool same_line_start(const char* line) const;
  LineStart line_start_;
};

}  // namespace regrid2x
