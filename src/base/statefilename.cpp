#include "base/statefilename.h"

namespace regrid2x {
namespace {

constexpr bool digit_character(char c) { return (c >= '1' && c <= '9') || c == ' ' || c == '*'; }

}  // namespace

bool is_state_file_name(std::string_view name) {
  if (name.empty() || (name[0] != 'f' && name[0] != 'u' && name[0] != 'w')) return false;
  std::string_view digits = name.substr(1);
  if (digits.size() == 5 && digits.substr(3) == "hr") {
    digits = digits.substr(0, 3);  // a fine name: its three characters whole
  } else if (digits.size() > 3 || (!digits.empty() && digits.back() == ' ')) {
    return false;  // a coarse name has lost its trailing blanks
  }
  for (const char c : digits) {
    if (!digit_character(c)) return false;
  }
  return true;
}

}  // namespace regrid2x
