// The two ends of the project's byte streams: where a reader's bytes come
// from, and where text goes.  The readers and the fine text meet here
// rather than in each other's headers.
#pragma once

#include <cstddef>

namespace regrid2x {

// Where a reader's bytes come from when it does not read a descriptor
// itself.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to n bytes into `into`, at least one before the end (a pipe may give
  // fewer than n) and 0 at the end; ends the run on a failure.
  virtual std::size_t read(char* into, std::size_t n) = 0;
};

// Where the fine text goes: a fine file being written, or a comparison with
// a fine file that exists.
class TextSink {
 public:
  // The largest n that room may be asked for: 256 KiB holds a pass of the
  // fine text (eight columns of the F file, 8 x 256 lines of 72 bytes =
  // 147,456 bytes; finetext.cpp checks that it fits), and a fine writer
  // hands the system a block of this size a call.
  static constexpr std::size_t block = std::size_t{1} << 18;

  virtual ~TextSink() = default;
  // Room for n <= block more bytes, to be filled and then passed to advance.
  // Text is handed over in whole lines.
  virtual char* room(std::size_t n) = 0;
  virtual void advance(std::size_t n) = 0;
};

}  // namespace regrid2x
