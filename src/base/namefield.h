// A file-name field: 40 characters, padded with blanks on the right.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace regrid2x {

struct NameField {
  static constexpr int width = 40;
  std::array<char, width> chars;

  std::string_view field() const { return {chars.data(), chars.size()}; }
  // The name a file is opened by: trailing blanks are not part of it,
  // inner blanks are.
  std::string filename() const {
    const std::string_view f = field();
    const auto last = f.find_last_not_of(' ');
    return std::string(last == std::string_view::npos ? std::string_view{} : f.substr(0, last + 1));
  }
};

}  // namespace regrid2x
