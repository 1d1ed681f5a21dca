// regrid2x: a saved 512 x 128 state of the slab flow onto the 1024 x 256 grid.
// Takes no arguments: the dialogue names the state.
#include "driver/run.h"

int main() { return regrid2x::run(); }
