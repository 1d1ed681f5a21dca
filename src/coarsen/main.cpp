// regrid2x-coarsen: a state of any grid of the family written on the grid
// of half the resolution, each coarse value the mean of its fine cell's or
// face's, as restart writes a state's files.
#include "coarsen/options.h"
#include "coarsen/run.h"
#include "report/companion.h"

int main(int argc, char** argv) {
  // regrid2x's floating-point mode, for its reading and the means.
  return regrid2x::run_companion("regrid2x-coarsen", argc, argv, regrid2x::coarsen::parse_coarsen_command,
                                 regrid2x::coarsen::run_coarsen, {.flush_to_zero = true});
}
