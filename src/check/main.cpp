// regrid2x-check: whether a fine state is exactly regrid2x's output of its
// coarse state, and what the regrid did, in figures.  One check computes one
// result; the table or the JSON object, the picture and the NetCDF copy
// render it.
#include "check/json/json.h"
#include "check/options.h"
#include "check/run.h"
#include "report/companion.h"

int main(int argc, char** argv) {
  return regrid2x::run_companion("regrid2x-check", argc, argv, regrid2x::check::parse_check_command,
                                 regrid2x::check::run_check, {.flush_to_zero = true}, regrid2x::check::failure_json);
}
