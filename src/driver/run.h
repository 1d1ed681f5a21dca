// Layer driver: the steps of a run, the prompts and names, the run itself;
// uses every layer below.
//
// The run: from the prompts to the last line of the fine W file.
#pragma once

namespace regrid2x {

// One whole run; returns the exit status of a complete run.  Every failure
// ends the process from inside the step that meets it.
int run();

}  // namespace regrid2x
