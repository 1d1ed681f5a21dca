#include "io/comparefine.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "base/fail.h"

namespace regrid2x {
namespace {

// A found line longer than this is shown cut: it is no line of a fine file.
constexpr std::size_t longest_shown = 4096;

std::unique_ptr<char[]> block_buffer() {
  std::unique_ptr<char[]> b(new (std::nothrow) char[TextSink::block]);
  if (!b) fail(Error::NoMemory);
  return b;
}

}  // namespace

FineComparison::FineComparison(const OpenFile& file, int unit)
    : file_(file), unit_(unit), expected_(block_buffer()), found_(block_buffer()) {}

// Up to n bytes of the file from offset; fewer only at its end.
std::size_t FineComparison::read_at(std::size_t offset, char* into, std::size_t n) const {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(file_.fd, into + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) fail(Error::ReadError, unit_, file_.file);
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return got;
}

char* FineComparison::room(std::size_t) { return expected_.get(); }

void FineComparison::advance(std::size_t n) {
  if (difference_) return;
  const std::size_t got = read_at(offset_, found_.get(), n);
  const char* const e = expected_.get();
  if (got == n && std::memcmp(e, found_.get(), n) == 0) {
    offset_ += n;
    return;
  }
  const char* const at = std::mismatch(e, e + got, found_.get()).first;
  // The rendered block holds whole lines: the line that differs starts in it.
  const std::size_t d = static_cast<std::size_t>(at - e);
  const std::size_t start = d == 0 ? 0 : static_cast<std::size_t>(
      std::find(std::make_reverse_iterator(at), std::make_reverse_iterator(e), '\n').base() - e);
  const char* const end = std::find(e + start, e + n, '\n');
  differ_at(offset_ + start, e + start, static_cast<std::size_t>(end - (e + start)));
}

std::optional<LineDifference> FineComparison::finish() {
  if (!difference_) {
    char extra;
    if (read_at(offset_, &extra, 1) == 1) differ_at(offset_, "", 0);  // more than the text
  }
  return difference_;
}

void FineComparison::differ_at(std::size_t offset, const char* expected_line,
                               std::size_t expected_length) {
  difference_ = LineDifference{lines_before(offset) + 1, std::string(expected_line, expected_length),
                               line_of_file(offset)};
}

std::string FineComparison::line_of_file(std::size_t start) const {
  std::string line(longest_shown, '\0');
  line.resize(read_at(start, line.data(), line.size()));
  line.resize(std::min(line.size(), line.find('\n')));
  return line;
}

// Everything before offset is the same in the file and the text.
std::size_t FineComparison::lines_before(std::size_t offset) const {
  std::size_t lines = 0;
  for (std::size_t at = 0; at < offset;) {
    const std::size_t n = read_at(at, found_.get(), std::min(TextSink::block, offset - at));
    if (n == 0) break;
    lines += static_cast<std::size_t>(std::count(found_.get(), found_.get() + n, '\n'));
    at += n;
  }
  return lines;
}

}  // namespace regrid2x
