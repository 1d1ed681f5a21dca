// regrid2x-restart: the files of a state written back from a NetCDF file,
// so that the simulation can go on from a state edited in xarray or from a
// copy that regrid2x-check made.
#include "report/companion.h"
#include "restart/options.h"
#include "restart/run.h"

int main(int argc, char** argv) {
  // No floating-point mode of a run: a float in the file is widened
  // exactly, even one below the normal range.
  return regrid2x::run_companion("regrid2x-restart", argc, argv, regrid2x::restart::parse_restart_command,
                                 regrid2x::restart::run_restart);
}
