// What every JSON object of the companions shares: the keys it
// starts with, its one line, and the object of a run that ended in a
// failure.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace regrid2x {

using json = nlohmann::ordered_json;

// The versions of the JSON objects' schemas (docs/regrid2x-check.schema.json,
// docs/regrid2x-diff.schema.json): adding a key keeps one, removing one or
// changing its meaning raises it.  The check's is also the job's, whose
// answers are the check's objects or failure objects of the same schema.
inline constexpr int check_schema_version = 1;
inline constexpr int diff_schema_version = 1;
// regrid2x-campaign's campaign.json (docs/regrid2x-campaign.schema.json).
inline constexpr int campaign_schema_version = 1;

// schema_version and the tool's version.
json object_header(int schema_version);

// The object on one line; invalid UTF-8 in a text from a file is shown as
// U+FFFD, not refused.
std::string json_line(const json& object);

// The header, the status and the diagnostic as standard error has it,
// without the last line feed.
std::string failure_object(int schema_version, int status, std::string_view diagnostic);

}  // namespace regrid2x
