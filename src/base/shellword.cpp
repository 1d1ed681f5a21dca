/*
 * Quotes a name for a shell only when some character needs it.
 */
#include "base/shellword.h"

#include <algorithm>

namespace regrid2x {

std::string shell_word(std::string_view name) {
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-_./+,:=@%").find(c) != std::string_view::npos;
  };
  // An empty name must be quoted too, as '', or the word would vanish.
  if (!name.empty() && std::all_of(name.begin(), name.end(), plain)) return std::string(name);
  std::string word = "'";
  for (const char c : name) {
    if (c == '\'') {
      // So it's becomes 'it'\''s'.
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + "'";
}

}  // namespace regrid2x
