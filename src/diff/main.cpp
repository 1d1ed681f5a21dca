// regrid2x-diff: two states compared field by field, with tolerances and
// the place of the largest difference.
#include "diff/json/json.h"
#include "diff/options.h"
#include "diff/run.h"
#include "report/companion.h"

int main(int argc, char** argv) {
  return regrid2x::run_companion("regrid2x-diff", argc, argv, regrid2x::diff::parse_diff_command,
                                 regrid2x::diff::run_diff, {}, regrid2x::diff::diff_failure_json);
}
