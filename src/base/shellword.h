// A name as a shell reads it back as one word: itself where it holds only
// letters, digits and -_./+,:=@%, otherwise in single quotes (a quote
// within written '\''), so that a name with blanks stays one name in a
// title, a history or a line.
#pragma once

#include <string>
#include <string_view>

namespace regrid2x {

std::string shell_word(std::string_view name);

}  // namespace regrid2x
