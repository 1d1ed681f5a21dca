// A file read from its start by one reader, every byte it gives also shown
// to a tap (a fingerprint of the file), and the rest of the file read to
// its end once the reader is done.
#pragma once

#include <cstddef>

#include "io/files/openfile.h"
#include "io/reader/freeform.h"

namespace regrid2x {

// What sees the bytes of a file in order, each once.
class ByteTap {
 public:
  virtual ~ByteTap() = default;
  virtual void take(const char* bytes, std::size_t n) = 0;
};

class FileSource final : public ByteSource {
 public:
  // file stays open, owned by the caller; a read failure ends the run with
  // "error during read" (39) on unit.  tap may be null.
  FileSource(const OpenFile& file, int unit, ByteTap* tap);
  // One read: a pipe gives what it has.
  std::size_t read(char* into, std::size_t n) override;
  // What the reader left, read to the end of the file and shown to the tap;
  // nothing when there is no tap.
  void read_to_end();

 private:
  const OpenFile& file_;
  int unit_;
  ByteTap* tap_;
  bool at_end_ = false;
};

}  // namespace regrid2x
