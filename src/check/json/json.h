// The JSON object of a check, for a script: exactly one on every outcome,
// the report or, where there is none, the failure.  Its shape is the
// contract of docs/regrid2x-check.schema.json: adding a key keeps
// schema_version, removing one or changing its meaning raises it.
#pragma once

#include <string>
#include <string_view>

#include "check/result/result.h"
#include "report/jsonobject.h"

namespace regrid2x::check {

// One line: every figure with 17 significant digits at most (the shortest
// text that reads back as the same double), NaN and infinities as null, a
// figure from values not read whole left out; the files' SHA-256 under
// "sha256" when they were taken; the check's status, and the diagnostic
// lines of the outputs that could not be written (none: empty).
std::string json_text(const CheckResult& result, int status, const std::string& diagnostic);
// The same object, before it is text (for the Python package's dict).
json check_object(const CheckResult& result, int status, const std::string& diagnostic);

// The object of a check that ended with no report (a usage error, a file
// that cannot be read): its status and its diagnostic, as standard error
// has it, without the last line feed.
std::string failure_json(int status, std::string_view diagnostic);

}  // namespace regrid2x::check
