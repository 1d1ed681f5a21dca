// regrid2x: a saved 512 x 128 state of the slab flow onto the 1024 x 256 grid.
// Takes no arguments: the dialogue names the state.
#include <malloc.h>

#include "driver/run.h"

int main() {
  // The readers' and writers' buffers, one file after another, are given
  // back to the heap and taken again: kept there, rather than returned to
  // the system and faulted in anew for each file.
  (void)mallopt(M_MMAP_THRESHOLD, 1 << 20);
  (void)mallopt(M_TRIM_THRESHOLD, 16 << 20);
  return regrid2x::run();
}
