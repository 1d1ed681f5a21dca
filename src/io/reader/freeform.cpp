#include "io/reader/freeform.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>

#include "base/fail.h"
#include "base/posix.h"
#include "io/reader/entrybuilder.h"
#include "numbers/convert.h"

namespace regrid2x {
namespace {

// Runs of blanks pad the values of a saved state: passes blanks and tabs 16
// at a time.  Returns the first other byte before end, or end when there is
// none.  Reads 16 bytes from any p before end (so 15 past end).
const char* pass_separators(const char* p, const char* end) {
  const __m128i blank = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t');
  for (; p < end; p += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i separators = _mm_or_si128(_mm_cmpeq_epi8(chunk, blank), _mm_cmpeq_epi8(chunk, tab));
    const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(separators)) & 0xFFFF;
    if (other != 0) return std::min(p + std::countr_zero(other), end);
  }
  return end;
}

// The blanks, and the line feeds, among the 32 bytes from p: bit i for
// p[i].  Reads separators_window bytes from p.  A saved
// state gives each value a field of 31 characters, so that a window this
// wide holds an entry and the blanks after it.  (A tab counts as no blank
// here: an entry that a tab ends, or one after a tab, goes to the scanners
// out of line and on to the general rules.)
constexpr int separators_window = 32;
struct Separators {
  std::uint32_t blanks;
  std::uint32_t line_feeds;
};
Separators separators_at(const char* p) {
  const __m128i blank = _mm_set1_epi8(' '), line_feed = _mm_set1_epi8('\n');
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const auto bits = [](__m128i a, __m128i b, __m128i c) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, c))) |
           static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, c))) << 16;
  };
  return {bits(first, second, blank), bits(first, second, line_feed)};
}

}  // namespace

FreeFormReader::FreeFormReader(int fd, int unit, std::string file, std::size_t capacity)
    : fd_(fd), unit_(unit), file_(std::move(file)), capacity_(capacity > 0 ? capacity : 1) {
  buffer_ = io_buffer(capacity_ + slack);
  if (!buffer_) fail(Error::NoMemory);
  std::memset(buffer_.get(), 0, capacity_ + slack);
  p_ = end_ = buffer_.get();
}

FreeFormReader::FreeFormReader(ByteSource& source, int unit, std::string file, std::size_t capacity)
    : FreeFormReader(-1, unit, std::move(file), capacity) {
  source_ = &source;
}

void FreeFormReader::fail_with(Error e) const { fail(e, unit_, file_); }

// Replaces the buffer with the next bytes of the input; false at its end.
bool FreeFormReader::refill() {
  if (eof_) return false;
  const ssize_t n = source_ != nullptr ? static_cast<ssize_t>(source_->read(buffer_.get(), capacity_))
                                       : read_retrying(fd_, buffer_.get(), capacity_);
  if (n < 0) fail_with(Error::ReadError);
  if (n == 0) {
    eof_ = true;
    p_ = end_ = buffer_.get();
    return false;
  }
  p_ = buffer_.get();
  end_ = p_ + n;
  return true;
}

// Passes the line feed that ends the current line; false if the input ends
// first.
bool FreeFormReader::skip_line() {
  for (;;) {
    if (const void* lf = std::memchr(p_, '\n', static_cast<std::size_t>(end_ - p_))) {
      p_ = static_cast<const char*>(lf) + 1;
      return true;
    }
    if (!refill()) return false;
  }
}

// The next character that is not a blank, tab, carriage return or line end,
// left unread; -1 at the end of the input.  A carriage return reaches here
// only after a separator: directly after a value it belongs to the value,
// whose syntax it breaks.
int FreeFormReader::next_nonblank() {
  for (;;) {
    while (p_ < end_) {
      p_ = pass_separators(p_, end_);
      if (p_ == end_) break;
      const char c = *p_;
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return static_cast<unsigned char>(c);
      ++p_;
    }
    if (!refill()) return -1;
  }
}

// Does the line at line, in the buffer, start with the bytes of line_start_
// and go on with no blank after them?  Reads line_start_window bytes from
// line.
bool FreeFormReader::same_line_start(const char* line) const {
  const std::uint32_t length = line_start_.length;
  if (length == 0 || line + length >= end_ || line[length] == ' ') return false;
  const __m128i* const text = reinterpret_cast<const __m128i*>(line_start_.text);
  std::uint64_t equal = 0;
  static_assert(line_start_window == 4 * sizeof(__m128i));
  for (std::size_t i = 0; i < 4; ++i) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 16 * i));
    equal |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, text[i])))} << (16 * i);
  }
  const std::uint64_t within = length == line_start_window ? ~std::uint64_t{0} : (std::uint64_t{1} << length) - 1;
  return (equal & within) == within;
}

// The bytes from the start of the line to next, the second entry of a
// common record whose first entry is unused, if they fit and end in a
// blank: the first entry then ends where it ended here on any line that
// starts with them.  (An entry that a line feed ends may go on elsewhere.)
void FreeFormReader::remember_line_start(const char* next) {
  const auto length = static_cast<std::size_t>(next - p_);
  if (length > sizeof line_start_.text || length == 0 || next[-1] != ' ') {
    line_start_.length = 0;
    return;
  }
  std::memcpy(line_start_.text, p_, length);
  line_start_.length = static_cast<std::uint32_t>(length);
}

// The plain number at p, if it ends its entry: there, or at the end of
// the input.
const char* FreeFormReader::plain_entry(const char* p, double& v) const {
  const char* const next = plain_decimal(p, end_, v);
  if (next == nullptr) return nullptr;
  return (next == end_ ? eof_ : ends_entry(*next)) ? next : nullptr;
}

// How far past a position before the end of what was read the common
// record's scanners look: pass_separators 16 bytes, separators_at its window
// and the byte after it, decimal_of_entry and entry_converts the forms'
// look-ahead, same_line_start the whole remembered text.  The slack after
// the buffer's data covers the farthest of them.
constexpr std::size_t lookahead =
    std::max({std::size_t{16}, std::size_t{separators_window} + 1, std::size_t{decimal_detail::fixed_entry_lookahead},
              std::size_t{decimal_detail::fine_entry_lookahead}, std::size_t{FreeFormReader::line_start_window}});
static_assert(FreeFormReader::slack >= lookahead - 1, "a scanner may read past the buffer's slack");

// Where the entry at p ends and the next one begins, read off the bytes
// alone (the first blank or line feed; the first byte after it that is no
// blank), so that the next entry's work need not wait for this one's
// number.  length is 0 where the common record stops: the line ends (a
// record that goes on in the next line is for the general rules), an entry
// of 32 bytes or more, or one that runs to the end of what was read.
[[gnu::always_inline]] inline FreeFormReader::EntryAt FreeFormReader::find_entry(const char* p) const {
  if (p >= end_ || *p == '\n') return {0, nullptr};
  const Separators s = separators_at(p);
  const std::uint32_t enders = s.blanks | s.line_feeds;
  if (enders == 0) return {0, nullptr};
  const int length = std::countr_zero(enders);
  const char* const entry_end = p + length;
  if (entry_end >= end_) return {0, nullptr};
  // The next entry starts within the window or just after it (fields of 31
  // characters start 30 to 32 bytes apart), so that byte joins the window's
  // bits rather than a branch on which of these it is; or further on.
  const std::uint64_t not_blank = (~std::uint64_t{s.blanks} & 0xFFFFFFFF) | std::uint64_t{p[separators_window] != ' '}
                                                                                << separators_window;
  const std::uint64_t after = not_blank >> length;
  const char* const next =
      after != 0 ? entry_end + std::countr_zero(after) : pass_separators(p + separators_window + 1, end_);
  return {length, next};
}

// Takes entry e at p as value j of the record: checks its form alone when
// the value is unused, or stores its number, and moves p to the next
// entry; false for the general rules (another form, or an entry that a
// comma, a slash or a tab cuts short).
[[gnu::always_inline]] inline bool FreeFormReader::take_entry(const char*& p, EntryAt e, std::size_t j,
                                                              std::span<double> held, std::uint32_t unused) {
  // An entry whose value is never used needs only its form checked, and
  // the assurance that it converts.
  if (((unused >> j) & 1) != 0 && entry_converts(p, e.length)) {
    if (j == 0) remember_line_start(e.next);
    p = e.next;
    return true;
  }
  double v;
  if (!decimal_of_entry(p, e.length, v)) return false;
  held[j] = v;
  p = e.next;
  return true;
}

// The common record: plain numbers separated by blanks, all on the current
// line, which lies whole in the buffer.  Takes them entry by entry (find,
// then take) and moves to the next line; or returns false, and the general
// rules read the line again from its start.
//
// Its invariant: every value it stores, and every line start it remembers,
// is what the general rules store for the same line, so that nothing needs
// undoing when it gives up part way (the values it stored are stored again;
// a remembered line start is a fact about the bytes).  The scanners may look
// past the end of what was read, into the slack; what they find there is
// never taken.
[[gnu::always_inline]] inline bool FreeFormReader::read_plain_line(std::span<double> held, std::uint32_t unused) {
  const std::size_t n = held.size();
  // A record whose first value is unused, and whose line starts with the
  // same bytes as the last common record's did up to its second entry (x,
  // along a column), has that entry at the same place: the first entry was
  // checked then.
  const char* p;
  std::size_t j = 0;
  if ((unused & 1) != 0 && n > 1 && same_line_start(p_)) {
    p = p_ + line_start_.length;
    j = 1;
  } else {
    p = pass_separators(p_, end_);
  }
  for (; j < n; ++j) {
    const EntryAt e = find_entry(p);
    if (e.length == 0 || !take_entry(p, e, j, held, unused)) return false;
  }
  // The rest of the line is never read: the next record starts after it.
  if (p >= end_) return false;
  const auto* lf = *p == '\n' ? p : static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end_ - p)));
  if (lf == nullptr) return false;
  p_ = lf + 1;
  at_line_start_ = true;
  return true;
}

std::string_view FreeFormReader::unread_after_line() const {
  const char* from = p_;
  if (!at_line_start_) {
    const void* lf = p_ == end_ ? nullptr : std::memchr(p_, '\n', static_cast<std::size_t>(end_ - p_));
    from = lf == nullptr ? end_ : static_cast<const char*>(lf) + 1;
  }
  return {from, static_cast<std::size_t>(end_ - from)};
}

void FreeFormReader::readrecord(std::span<double> held, std::uint32_t unused) {
  if (!at_line_start_ && !skip_line()) fail_with(Error::EndOfFile);
  at_line_start_ = false;
  if (read_plain_line(held, unused)) return;
  std::size_t count = 0;
  bool after_value = false;  // a comma now would only separate
  while (count < held.size()) {
    const int c = next_nonblank();
    if (c < 0) fail_with(Error::EndOfFile);
    if (c == ',') {
      ++p_;
      if (!after_value) ++count;  // nothing since the last separator: a null value
      after_value = false;
      continue;
    }
    if (c == '/') {
      ++p_;
      return;
    }
    read_entry(held, count);
    after_value = true;
  }
}

void FreeFormReader::read_entry(std::span<double> held, std::size_t& count) {
  double v;
  if (const char* next = plain_entry(p_, v)) {
    p_ = next;
    held[count++] = v;
    return;
  }
  EntryBuilder entry;
  char text[16];  // the entry's first bytes, for largest_text
  std::size_t length = 0;
  for (;;) {
    if (p_ == end_ && !refill()) break;
    const char c = *p_;
    if (ends_entry(c)) break;
    if (!entry.take(c)) fail_with(Error::SyntaxError);
    if (length < sizeof text) text[length] = c;
    ++length;
    ++p_;
  }
  Entry e;
  switch (entry.finish(e)) {
    case EntryStatus::Ok:
      break;
    case EntryStatus::SyntaxError:
      fail_with(Error::SyntaxError);
    case EntryStatus::ConversionError:
      if (!largest_text(text, length, e.value)) fail_with(Error::InputConversion);
      e.has_value = true;
      break;
  }
  // Repeats beyond the end of the record are dropped with the rest of its line.
  for (std::uint64_t r = 0; r < e.repeat && count < held.size(); ++r, ++count) {
    if (e.has_value) held[count] = e.value;
  }
}

bool FreeFormReader::largest_text(const char* text, std::size_t length, double& v) {
  static constexpr std::string_view largest = "1.7977+308";
  if (!take_largest_text_ || length > largest.size() + 1) return false;
  const bool negative = length == largest.size() + 1 && text[0] == '-';
  if (std::string_view(text + (negative ? 1 : 0), length - (negative ? 1 : 0)) != largest) return false;
  v = negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
  largest_texts_taken_ |= negative ? 2u : 1u;
  return true;
}

}  // namespace regrid2x
