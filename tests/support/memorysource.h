// Test support: the bytes of a string as a free-form reader's input.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "io/reader/freeform.h"

namespace testing_support {

class MemorySource final : public regrid2x::ByteSource {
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

}  // namespace testing_support
