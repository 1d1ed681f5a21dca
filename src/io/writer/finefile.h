// One fine file being written: lines gathered into large blocks.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "io/files/iobuffer.h"
#include "io/files/openfile.h"
#include "io/files/streams.h"

namespace regrid2x {

class FineFile final : public TextSink {
 public:
  // Opens the file for unit 10; ends the run if it cannot.
  explicit FineFile(std::string_view name);
  FineFile(const FineFile&) = delete;
  FineFile& operator=(const FineFile&) = delete;

  // Room for n <= block more bytes, to be filled and then passed to advance.
  char* room(std::size_t n) override {
    if (static_cast<std::size_t>(limit_ - next_) < n) flush();
    return next_;
  }
  void advance(std::size_t n) override { next_ += n; }

  // Writes what is left and closes the file; ends the run on a failure.
  void close();

 private:
  void flush();
  [[noreturn]] void write_failed(int err) const;

  OpenFile file_;
  bool cut_pending_ = false;  // old content still follows what is written
  std::size_t written_ = 0;
  IoBuffer buffer_;
  char* next_ = nullptr;
  char* limit_ = nullptr;
};

}  // namespace regrid2x
