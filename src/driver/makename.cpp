/*
 * Fills a blank field by position, the letter at 0, digits at 1 to 3 and the suffix from 4, so
 * 'u', 1, 0, 12 and "hr" give "u1 *hr".
 */
#include "driver/makename.h"

#include "base/fail.h"

namespace regrid2x {

NameField makename(char letter, std::int32_t N1, std::int32_t N2, std::int32_t N3, std::string_view suffix) {
  NameField name;
  name.chars.fill(' ');
  name.chars[0] = letter;
  bool unwritable = false;
  const std::int32_t digits[3] = {N1, N2, N3};
  for (int d = 0; d < 3; ++d) {
    const std::int32_t n = digits[d];
    char c = '*';
    if (n == 0) {
      c = ' ';
    } else if (n >= 1 && n <= 9) {
      c = static_cast<char>('0' + n);
    } else {
      unwritable = true;
    }
    name.chars[1 + d] = c;
  }
  for (std::size_t s = 0; s < suffix.size() && 4 + s < name.chars.size(); ++s) {
    name.chars[4 + s] = suffix[s];
  }
  // Comes after the suffix is placed, so the diagnostic shows the finished name.
  if (unwritable) warn(Error::OutputConversion, naming_unit, describe_file(name.filename()));
  return name;
}

}  // namespace regrid2x
