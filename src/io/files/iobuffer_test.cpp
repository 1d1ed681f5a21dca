// The buffers that files are read into and written from.
#include "io/files/iobuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using regrid2x::io_alignment;

// Whatever the heap did before, whatever the size: a whole cache line.
TEST(IoBuffer, AlignedToACacheLineAtEverySize) {
  std::vector<regrid2x::IoBuffer> kept;
  for (const std::size_t n : {std::size_t{1}, std::size_t{7}, std::size_t{61}, std::size_t{4099}, std::size_t{1} << 17,
                              (std::size_t{1} << 18) + 64}) {
    std::vector<char> shifting(n % 48 + 1);  // moves the heap's next address
    kept.push_back(regrid2x::io_buffer(n));
    ASSERT_TRUE(kept.back());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(kept.back().get()) % io_alignment, 0u) << n << " bytes";
  }
}

}  // namespace
