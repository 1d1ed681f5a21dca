#include "io/text/comparefine.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/fail.h"

namespace regrid2x {

FineComparison::FineComparison(const FineLayout& layout)
    : passes_(layout), line_length_(layout.line_length()), text_(io_buffer(TextSink::block)) {
  if (!text_) fail(Error::NoMemory);
}

char* FineComparison::room(std::size_t) { return text_.get(); }

void FineComparison::advance(std::size_t n) {
  text_length_ = n;
  at_ = 0;
}

// Whether text is left to compare, rendering the next pass when the one in
// hand is used up.
bool FineComparison::text_ahead() { return at_ < text_length_ || passes_.render_next(*this); }

void FineComparison::take(const char* bytes, std::size_t n) {
  taken_ += n;
  while (n > 0 && !difference_) {
    if (!text_ahead()) {  // more than the text
      differ_at(at_);
      break;
    }
    const std::size_t m = std::min(n, text_length_ - at_);
    const char* const t = text_.get() + at_;
    // memcmp runs many bytes a step; where it finds a difference, the byte
    // is looked for.
    const std::size_t same =
        std::memcmp(t, bytes, m) == 0 ? m : static_cast<std::size_t>(std::mismatch(t, t + m, bytes).first - t);
    at_ += same;
    offset_ += same;
    bytes += same;
    n -= same;
    if (same < m) differ_at(at_);
  }
  if (difference_ && !found_complete_) collect_found(bytes, n);
}

// The bytes of the file from the line that differs are those of the text
// up to the first that differs, at_ in text_ (at offset_ in the file), then
// what the file holds from there.  Every line before it is the same in both,
// and every line of the text has line_length_ bytes, so the line starts
// where offset_ says; the pass in hand holds whole lines, so its start lies
// in text_ (unless no text is left, when the line is the file's extra one).
void FineComparison::differ_at(std::size_t at) {
  const std::size_t into_line = offset_ % line_length_;
  const std::size_t start = at - into_line;
  LineDifference d;
  d.line = offset_ / line_length_ + 1;
  if (at < text_length_ || into_line > 0) {
    d.expected.assign(text_.get() + start, line_length_ - 1);  // without its line feed
  }
  d.found.assign(text_.get() + start, into_line);
  d.text_ended = d.expected.empty();
  difference_ = std::move(d);
}

void FineComparison::collect_found(const char* bytes, std::size_t n) {
  std::string& found = difference_->found;
  const std::size_t room = longest_shown - std::min(longest_shown, found.size());
  const char* const line_feed = static_cast<const char*>(std::memchr(bytes, '\n', std::min(n, room)));
  const std::size_t keep = line_feed != nullptr ? static_cast<std::size_t>(line_feed - bytes) : std::min(n, room);
  found.append(bytes, keep);
  if (line_feed != nullptr || found.size() >= longest_shown) found_complete_ = true;
}

std::optional<LineDifference> FineComparison::finish() {
  if (!difference_ && text_ahead()) {  // the file ends before the text
    differ_at(at_);
    difference_->file_ended = true;
  }
  found_complete_ = true;
  return difference_;
}

ComparedFineFile::ComparedFineFile(ByteSource& source, const FineLayout& layout)
    : source_(source), comparison_(layout) {}

std::size_t ComparedFineFile::read(char* into, std::size_t n) {
  const std::size_t r = source_.read(into, n);
  comparison_.take(into, r);
  return r;
}

std::optional<LineDifference> ComparedFineFile::finish() {
  const IoBuffer rest = io_buffer(TextSink::block);
  if (!rest) fail(Error::NoMemory);
  while (!comparison_.settled() && read(rest.get(), TextSink::block) > 0) {
  }
  return comparison_.finish();
}

}  // namespace regrid2x
