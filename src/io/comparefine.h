// A fine file that exists, compared byte for byte with the text rendered for
// it, block by block as the text is rendered: neither is ever whole in memory.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "io/openfile.h"
#include "io/textsink.h"

namespace regrid2x {

// The first line in which a file and the rendered text differ, counted from
// 1.  An empty text is a file or a rendering that has ended before it.
struct LineDifference {
  std::size_t line = 0;
  std::string expected;
  std::string found;
};

class FineComparison final : public TextSink {
 public:
  // Reads file (which stays open, owned by the caller) from its start; a
  // read failure ends the run with "error during read" (39) on unit.
  FineComparison(const OpenFile& file, int unit);
  FineComparison(const FineComparison&) = delete;
  FineComparison& operator=(const FineComparison&) = delete;

  char* room(std::size_t n) override;
  void advance(std::size_t n) override;

  // After the last line: the first difference, or none when the file holds
  // exactly the rendered text.
  std::optional<LineDifference> finish();

 private:
  std::size_t read_at(std::size_t offset, char* into, std::size_t n) const;
  std::string line_of_file(std::size_t start) const;
  std::size_t lines_before(std::size_t offset) const;
  void differ_at(std::size_t offset, const char* expected_line, std::size_t expected_length);

  const OpenFile& file_;
  int unit_;
  std::unique_ptr<char[]> expected_;
  std::unique_ptr<char[]> found_;
  std::size_t offset_ = 0;  // of the block in expected_, in the file
  std::optional<LineDifference> difference_;
};

}  // namespace regrid2x
