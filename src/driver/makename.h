// The names of the six files.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/namefield.h"

namespace regrid2x {

// The letter, one character for each digit (1 to 9 as itself, a blank for
// 0, an asterisk for anything else), then the suffix, blank-padded to 40.
// A digit outside 0..9 writes one "output conversion error" diagnostic for
// the name; the run goes on with the asterisk.
NameField makename(char letter, std::int32_t N1, std::int32_t N2, std::int32_t N3, std::string_view suffix);

}  // namespace regrid2x
