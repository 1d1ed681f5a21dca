// A fine file compared byte for byte with the text rendered for it, as the
// file is read: each byte is looked at once, and neither the file nor the
// text is ever whole in memory.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "io/files/iobuffer.h"
#include "io/files/streams.h"
#include "io/text/finetext.h"

namespace regrid2x {

// The first line in which a file and the rendered text differ, counted from
// 1.  An empty text is a file or a rendering that has ended before it.
struct LineDifference {
  std::size_t line = 0;
  std::string expected;
  std::string found;
  // The file ends in this line or at its start, and holds the text up to
  // there: it is the text cut short.
  bool file_ended = false;
  // The text ended before this line: the file holds the whole text and
  // more.
  bool text_ended = false;
};

// The bytes of a file, in order from its start, against the text of layout.
class FineComparison final : private TextSink {
 public:
  // A found line longer than this is shown cut: it is no line of a fine file.
  static constexpr std::size_t longest_shown = 4096;

  // layout and its arrays outlive the comparison.
  explicit FineComparison(const FineLayout& layout);
  FineComparison(const FineComparison&) = delete;
  FineComparison& operator=(const FineComparison&) = delete;

  // The next n bytes of the file.
  void take(const char* bytes, std::size_t n);
  // True once further bytes cannot change the outcome: a difference was
  // found and the found line is complete (for a file longer than the text,
  // only at its end, so that taken() counts the bytes beyond the text).
  bool settled() const { return difference_.has_value() && found_complete_ && !difference_->text_ended; }
  // How many bytes of the file were taken.
  std::size_t taken() const { return taken_; }
  // After the file's last byte: the first difference, or none when the file
  // holds exactly the rendered text.
  std::optional<LineDifference> finish();

 private:
  char* room(std::size_t n) override;
  void advance(std::size_t n) override;
  bool text_ahead();
  void differ_at(std::size_t offset_in_text);
  void collect_found(const char* bytes, std::size_t n);

  FineTextPasses passes_;
  std::size_t line_length_;
  IoBuffer text_;  // the rendered pass in hand: whole lines
  std::size_t text_length_ = 0;
  std::size_t at_ = 0;      // the next byte of text_ to compare
  std::size_t offset_ = 0;  // of that byte in the file
  std::optional<LineDifference> difference_;
  bool found_complete_ = false;
  std::size_t taken_ = 0;
};

// A fine file read once from its start as a free-form reader's source: what
// the reader takes is compared with the text of layout on the way.
class ComparedFineFile final : public ByteSource {
 public:
  // source gives the file's bytes from its start and outlives this.
  ComparedFineFile(ByteSource& source, const FineLayout& layout);
  std::size_t read(char* into, std::size_t n) override;
  // After the reader's last record: reads the rest of the file, as far as
  // it can still change the outcome, and gives the first difference.
  std::optional<LineDifference> finish();
  // How many bytes of the file were read.
  std::size_t taken() const { return comparison_.taken(); }

 private:
  ByteSource& source_;
  FineComparison comparison_;
};

}  // namespace regrid2x
