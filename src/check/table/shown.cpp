#include "check/table/shown.h"

#include <cstdio>

namespace regrid2x::check {
namespace {

// The length of the valid UTF-8 sequence at s[i] of a byte 0x80 or above,
// or 0 when the byte starts none (RFC 3629: no overlong forms, no
// surrogates, nothing beyond U+10FFFF).
std::size_t utf8_sequence(const std::string& s, std::size_t i) {
  const auto byte = [&](std::size_t j) { return j < s.size() ? static_cast<unsigned char>(s[j]) : 0u; };
  const unsigned b = byte(i);
  std::size_t n;
  unsigned lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (std::size_t j = 2; j < n; ++j) {
    if (byte(i + j) < 0x80 || byte(i + j) > 0xBF) return 0;
  }
  return n;
}

}  // namespace

std::string shown(const std::string& s) {
  std::string t = "\"";
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    char escape[8];
    if (c >= 0x80) {
      const std::size_t n = utf8_sequence(s, i);
      // The C1 controls U+0080..U+009F (C2 80..C2 9F) as escapes, as the C0
      // ones: some terminals act on them (U+009B starts a command).
      if (n == 2 && c == 0xC2 && static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(s[i + 1]));
        t += escape;
        i += 2;
        continue;
      }
      if (n > 0) {
        t.append(s, i, n);
        i += n;
        continue;
      }
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      t += escape;
    } else if (c == '"' || c == '\\') {
      t += '\\';
      t += static_cast<char>(c);
    } else if (c < 0x20) {
      switch (c) {
        case '\b':
          t += "\\b";
          break;
        case '\f':
          t += "\\f";
          break;
        case '\n':
          t += "\\n";
          break;
        case '\r':
          t += "\\r";
          break;
        case '\t':
          t += "\\t";
          break;
        default:
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          t += escape;
      }
    } else {
      t += static_cast<char>(c);
    }
    ++i;
  }
  return t + "\"";
}

}  // namespace regrid2x::check
