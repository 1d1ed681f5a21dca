// regrid2x-job: every state of a folder regridded and checked, in name
// order, each state's answer written whole beside it as NNN.check.json, so
// that a campaign runs one job a folder and counts the answers.
#include "job/run.h"
#include "report/companion.h"

int main(int argc, char** argv) { return regrid2x::run_companion("regrid2x-job", argc, argv, regrid2x::job::run_job); }
