/*
 * Feeds a reader from an open file while handing the same bytes to an optional tap, then drains
 * what the reader left.
 */
#include "io/reader/filesource.h"

#include "base/fail.h"
#include "base/interrupt.h"
#include "base/posix.h"
#include "io/files/iobuffer.h"
#include "io/files/streams.h"

namespace regrid2x {

FileSource::FileSource(const OpenFile& file, int unit, ByteTap* tap) : file_(file), unit_(unit), tap_(tap) {}

std::size_t FileSource::read(char* into, std::size_t n) {
  if (at_end_) return 0;
  break_off_if_asked();  // a file gigabytes long, or a FIFO, at a host's asking
  const ssize_t r = read_retrying(file_.fd, into, n);
  if (r < 0) fail(Error::ReadError, unit_, file_.file);
  // n must be above 0, since an empty request would also latch the end for good.
  if (r == 0) at_end_ = true;
  if (tap_ != nullptr) tap_->take(into, static_cast<std::size_t>(r));
  return static_cast<std::size_t>(r);
}

void FileSource::read_to_end() {
  if (tap_ == nullptr || at_end_) return;
  const IoBuffer rest = io_buffer(TextSink::block);
  if (!rest) fail(Error::NoMemory);
  // The loop needs no body: read itself hands each block to the tap.
  while (read(rest.get(), TextSink::block) > 0) {
  }
}

}  // namespace regrid2x
