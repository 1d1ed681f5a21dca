/*
 * Sets two bits in the calling thread's MXCSR and later puts the whole register back, which also
 * discards exception flags raised in between; nested uses must restore in reverse order.
 */
#include "base/fpmode.h"

#if !defined(__x86_64__) && !defined(__i386__)
#error "regrid2x sets the SSE control register: build it for x86-64"
#endif

#include <xmmintrin.h>

namespace regrid2x {

namespace {
constexpr unsigned flush_to_zero = 0x8000;
constexpr unsigned denormals_are_zero = 0x40;
}  // namespace

unsigned set_flush_to_zero() {
  const unsigned previous = _mm_getcsr();
  _mm_setcsr(previous | flush_to_zero | denormals_are_zero);
  return previous;
}

void restore_fp_mode(unsigned previous) { _mm_setcsr(previous); }

}  // namespace regrid2x
