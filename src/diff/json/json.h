// The JSON object of a comparison, for a script, whose shape
// docs/regrid2x-diff.schema.json describes: exactly one on every outcome,
// the comparison or, where there is none, the failure.
#pragma once

#include <string>
#include <string_view>

#include "diff/result/comparison.h"
#include "report/jsonobject.h"

namespace regrid2x::diff {

// One line: the comparison, the status and the diagnostic lines of an output
// that could not be written (none: empty).
std::string diff_json(const DiffResult& result, int status, const std::string& diagnostic);
// The same object, before it is text (for the Python package's dict).
json diff_object(const DiffResult& result, int status, const std::string& diagnostic);

// The object of a run that ended with no comparison.
std::string diff_failure_json(int status, std::string_view diagnostic);

}  // namespace regrid2x::diff
