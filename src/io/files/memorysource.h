// The bytes of a string as a reader's input: a text made in memory (the
// fine text that the Python package reads back, a test's file).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "io/files/streams.h"

namespace regrid2x {

class MemorySource final : public ByteSource {
 public:
  // bytes outlives the source.
  explicit MemorySource(const std::string& bytes) : bytes_(bytes) {}
  std::size_t read(char* into, std::size_t n) override {
    const std::size_t k = std::min(n, bytes_.size() - at_);
    std::memcpy(into, bytes_.data() + at_, k);
    at_ += k;
    return k;
  }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
};

}  // namespace regrid2x
