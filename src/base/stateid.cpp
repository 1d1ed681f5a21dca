/*
 * Builds the names of a state's files from its digits and grid, and reads such names back.
 * Building goes from the three characters, a blank for each 0, to the whole name: a fine name
 * keeps the blanks at its end, a coarse one drops them. Both readers of names share characters_of,
 * which checks the shape and leaves it to the caller's test which characters count as digits; only
 * is_state_file_name lets an asterisk through. Grid sizes have a text form of their own, written
 * by GridCells::text and read by read_grid_text.
 */
#include "base/stateid.h"

#include <charconv>

namespace regrid2x {
namespace {

bool is_letter(char c) { return c == 'f' || c == 'u' || c == 'w'; }

// The characters after the letter, and before "hr" for a fine name, when
// the name has the shape of a state file's name whose characters pass
// digit_character; the grid it names.
template <class DigitCharacter>
std::optional<std::pair<std::string_view, Grid>> characters_of(std::string_view name, DigitCharacter digit_character) {
  if (name.empty() || !is_letter(name[0])) return std::nullopt;
  std::string_view chars = name.substr(1);
  Grid grid = Grid::Coarse;
  // "f12 hr" leaves "12 hr", five characters, so it is fine with "12 ". "fhr" leaves only "hr", is
  // taken as coarse here and falls at the digit test below.
  if (chars.size() == 3 + fine_suffix.size() && chars.substr(3) == fine_suffix) {
    chars = chars.substr(0, 3);  // a fine name: its three characters whole
    grid = Grid::Fine;
  } else if (chars.size() > 3 || (!chars.empty() && chars.back() == ' ')) {
    return std::nullopt;  // a coarse name has lost its trailing blanks
  }
  for (const char c : chars) {
    if (!digit_character(c)) return std::nullopt;
  }
  return std::pair{chars, grid};
}

}  // namespace

// 103 gives 103 / 100 = 1, 10 % 10 = 0 and 103 % 10 = 3. The first digit is not reduced, so a
// number above 999 gives a state that valid() refuses.
StateId StateId::of_number(int number, Grid grid) { return {{number / 100, number / 10 % 10, number % 10}, grid}; }

std::string StateId::id() const {
  std::string s;
  for (const std::int32_t d : digits) s += static_cast<char>('0' + d);
  return s;
}

std::string StateId::three_characters() const {
  std::string s;
  for (const std::int32_t d : digits) s += d == 0 ? ' ' : static_cast<char>('0' + d);
  return s;
}

std::string StateId::characters() const {
  std::string s = three_characters();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string StateId::file_name(char letter) const {
  std::string name(1, letter);
  if (fine()) {
    name += three_characters();
    name += fine_suffix;
  } else {
    name += characters();
  }
  return name;
}

std::array<std::string, 3> StateId::file_names() const {
  return {file_name(state_file_letters[0]), file_name(state_file_letters[1]), file_name(state_file_letters[2])};
}

std::string GridCells::text() const { return std::to_string(cells_x) + "x" + std::to_string(cells_z); }

std::string GridCells::words() const { return std::to_string(cells_x) + " x " + std::to_string(cells_z); }

std::optional<GridCells> read_grid_text(std::string_view text) {
  const std::size_t by = text.find('x');
  if (by == std::string_view::npos) return std::nullopt;
  const auto number = [](std::string_view digits) -> std::optional<int> {
    int n = 0;
    // from_chars would take a minus sign, hence the test of the first character; five digits at
    // most fit an int.
    if (digits.empty() || digits.size() > 5 || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return n;
  };
  const std::optional<int> x = number(text.substr(0, by)), z = number(text.substr(by + 1));
  if (!x || !z) return std::nullopt;
  const GridCells grid{*x, *z};
  if (!grid.is_member()) return std::nullopt;
  return grid;
}

std::optional<StateFileName> read_state_file_name(std::string_view name) {
  const auto read = characters_of(name, [](char c) { return (c >= '1' && c <= '9') || c == ' '; });
  if (!read) return std::nullopt;
  StateFileName named{{{0, 0, 0}, read->second}, name[0]};
  for (std::size_t n = 0; n < read->first.size(); ++n) {
    const char c = read->first[n];
    // Characters that a coarse name has dropped leave their digits at 0: "f12" gives 1 2 0.
    named.state.digits[n] = c == ' ' ? 0 : c - '0';
  }
  return named;
}

bool is_state_file_name(std::string_view name) {
  return characters_of(name, [](char c) { return (c >= '1' && c <= '9') || c == ' ' || c == '*'; }).has_value();
}

}  // namespace regrid2x
