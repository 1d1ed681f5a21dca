// A text of a file as the table shows it, whatever the file holds.
#pragma once

#include <string>

namespace regrid2x::check {

// In double quotes, escaped as JSON escapes a string, the C1 controls
// U+0080..U+009F as \u0080..\u009f, and every byte that is no part of
// valid UTF-8 as \xHH.
std::string shown(const std::string& s);

}  // namespace regrid2x::check
