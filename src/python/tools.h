// The check and the diff of the companions, run in the process by their
// own code: the JSON objects that regrid2x-check --json and
// regrid2x-diff --json print.
#pragma once

#include <string>

#include "python/layout.h"
#include "report/jsonobject.h"

namespace regrid2x::python {

// regrid2x-check --json N1 N2 N3 run in folder: its object (before it is
// text), or its failure
// thrown.  The folder is opened by this thread alone, the process's
// current directory left as it is.
json check_object(const std::string& folder, const Digits& digits);

// regrid2x-diff --json --abs abs --rel rel a b: its object (before it is
// text), or its failure
// thrown (a usage error as a Failure of status 2).
json diff_object(const std::string& a, const std::string& b, double abs, double rel);

}  // namespace regrid2x::python
