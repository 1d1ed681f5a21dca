// regrid2x-job: every state of a folder regridded and checked, in name
// order, each state's answer written whole beside it as NNN.check.json, so
// that a campaign runs one job a folder and counts the answers.
#include "job/options.h"
#include "job/run.h"
#include "report/companion.h"

int main(int argc, char** argv) {
  // SIGXFSZ left as the job found it: regrid2x and the check, which it
  // runs, inherit what it ignores, and report a file-size limit themselves.
  return regrid2x::run_companion("regrid2x-job", argc, argv, regrid2x::job::parse_job_command, regrid2x::job::run_job,
                                 {.file_size_limit_reported = false});
}
