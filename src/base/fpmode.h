// The floating-point mode of a run.
#pragma once

namespace regrid2x {

// From here on, results below the normal range are flushed to zero and such
// inputs read as zero (MXCSR flush-to-zero 0x8000 and denormals-are-zero
// 0x40); every other control bit is kept.  Returns the previous MXCSR.
unsigned set_flush_to_zero();
// Puts back a control word returned by set_flush_to_zero.
void restore_fp_mode(unsigned previous);

// Flush to zero for this thread while it lives, the mode before it put
// back after: for a caller that runs regrid2x's arithmetic inside another
// program (the Python package).
class FlushToZero {
 public:
  FlushToZero() : before_(set_flush_to_zero()) {}
  ~FlushToZero() { restore_fp_mode(before_); }
  FlushToZero(const FlushToZero&) = delete;
  FlushToZero& operator=(const FlushToZero&) = delete;

 private:
  unsigned before_;
};

}  // namespace regrid2x
