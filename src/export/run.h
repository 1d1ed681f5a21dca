// The story of a run of regrid2x-export, from its options to its exit status.
#pragma once

#include "export/options.h"

namespace regrid2x::exporter {

// The run that the options ask for; its status.  Throws a Failure.
int run_export(const ExportOptions& options);

}  // namespace regrid2x::exporter
