// The renderings of a comparison in words: the table for a person, and the
// JSON object for a script, whose shape docs/regrid2x-diff.schema.json
// describes.
#pragma once

#include <string>
#include <string_view>

#include "diff/comparison.h"

namespace regrid2x::diff {

std::string diff_table(const DiffResult& result);

// One line: the comparison, the status and the diagnostic lines of an output
// that could not be written (none: empty).
std::string diff_json(const DiffResult& result, int status, const std::string& diagnostic);

// The object of a run that ended with no comparison.
std::string diff_failure_json(int status, std::string_view diagnostic);

}  // namespace regrid2x::diff
