// Where the fine text goes: a fine file being written, or a comparison with
// a fine file that exists.
#pragma once

#include <cstddef>

namespace regrid2x {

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
