// regrid2x-refine: a state of any grid of the family written on the grid of
// twice the resolution, by regrid2x's rules, so that a run can climb the
// ladder of resolutions a rung at a time.
#include "refine/options.h"
#include "refine/run.h"
#include "report/companion.h"

int main(int argc, char** argv) {
  // regrid2x's floating-point mode, for its reading and its regrid.
  return regrid2x::run_companion("regrid2x-refine", argc, argv, regrid2x::refine::parse_refine_command,
                                 regrid2x::refine::run_refine, {.flush_to_zero = true});
}
