// The buffers that the system reads files into and writes them from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace regrid2x {

// A cache line.  On some processors (AMD EPYC, for one) the kernel copies
// into a destination that is not 32-byte aligned at a fraction of its
// speed; the heap's own alignment (16 bytes) is left to chance.
inline constexpr std::size_t io_alignment = 64;

// n bytes at an address that is a multiple of io_alignment.  Taken from
// the heap as plain bytes, io_alignment more than asked for, and aligned
// inside them: the heap then hands the same block to the next file's buffer
// as it does for any array (an aligned allocation of its own is placed
// apart, and a run's peak memory grows).
class IoBuffer {
 public:
  IoBuffer() = default;
  explicit IoBuffer(std::size_t n) : block_(new (std::nothrow) char[n + io_alignment]) {
    if (!block_) return;
    const auto at = reinterpret_cast<std::uintptr_t>(block_.get());
    data_ = block_.get() + (io_alignment - at % io_alignment) % io_alignment;
  }
  char* get() const { return data_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  std::unique_ptr<char[]> block_;
  char* data_ = nullptr;
};

// The same, or an empty buffer when memory is short.
inline IoBuffer io_buffer(std::size_t n) { return IoBuffer(n); }

}  // namespace regrid2x
