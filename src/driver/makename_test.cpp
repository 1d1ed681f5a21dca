// The 40-character name fields.
#include "driver/makename.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using regrid2x::makename;

TEST(MakeName, FieldsAreBlankPadded) {
  // Each number fills exactly one column, so 12 becomes one asterisk and "f*23" keeps its length.
  // Blanks before a suffix stay in the file name, as in "f   hr"; trailing ones go, so three zeros
  // without a suffix leave "u".
  const struct {
    char letter;
    int n1, n2, n3;
    const char* suffix;
    std::string field_start;
    std::string filename;
  } cases[] = {
      {'f', 1, 2, 3, "", "f123", "f123"},
      {'w', 1, 2, 3, "hr", "w123hr", "w123hr"},
      {'u', 0, 0, 0, "", "u", "u"},
      {'f', 0, 0, 0, "hr", "f   hr", "f   hr"},
      {'f', 1, 0, 0, "hr", "f1  hr", "f1  hr"},
      {'f', 1, 0, 3, "", "f1 3", "f1 3"},
      {'f', 12, 2, 3, "", "f*23", "f*23"},
      {'u', -1, 10, 9, "hr", "u**9hr", "u**9hr"},
  };
  for (const auto& c : cases) {
    const auto name = makename(c.letter, c.n1, c.n2, c.n3, c.suffix);
    const std::string field(name.field());
    ASSERT_EQ(field.size(), 40u);
    // Compares all 40 characters, so a wrong pad character fails too.
    EXPECT_EQ(field, c.field_start + std::string(40 - c.field_start.size(), ' ')) << c.field_start;
    EXPECT_EQ(name.filename(), c.filename);
  }
}

}  // namespace
