/*
 * Looks for the first value, rather than the first byte, at which a fine file departs from a fresh
 * regrid. Each fresh double is rendered and read back before the comparison, so it has lost the
 * same digits as the file's values. The walk begins at the first line whose text differs, checks
 * that line's x and z, then the fields, and returns at the first mismatch.
 */
#include "check/result/firstdifference.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>

#include "command/commandline.h"
#include "numbers/scitext.h"

namespace regrid2x::check {
namespace {

// NaN is unequal even to itself, hence the second test; +0.0 and -0.0 count as the same value.
bool same_value(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The n-th blank-separated word of a line, or empty.
std::string_view word_of(std::string_view line, std::size_t n) {
  std::size_t from = 0;
  for (std::size_t m = 0;; ++m) {
    from = line.find_first_not_of(' ', from);
    if (from == std::string_view::npos) return {};
    // The last word has no blank after it, so npos is cut to the line's length.
    const std::size_t to = std::min(line.find(' ', from), line.size());
    if (m == n) return line.substr(from, to - from);
    from = to;
  }
}

}  // namespace

std::string ValueDifference::column() const { return field ? name_of(*field) : std::string(1, coordinate); }

// The writer's text beyond the largest double ("1.7977+308") is that
// double, as the fine files' reader takes it.
double value_of_fine_text(double v) {
  SciText text;
  scitext(v, text.data());
  std::string_view t(text.data(), text.size());
  // remove_prefix must not exceed the size, which npos would.
  t.remove_prefix(std::min(t.find_first_not_of(' '), t.size()));
  double read = 0;
  if (take_number(t, read)) return read;
  return std::copysign(std::numeric_limits<double>::max(), v);
}

std::optional<ValueDifference> first_value_difference(const FineLayout& layout, std::size_t n, const FineState& found,
                                                      const LineDifference& first) {
  const StateFile& file = state_files[n];
  const auto nk = static_cast<std::size_t>(layout.k_last - layout.k_first) + 1;
  for (std::size_t p = first.line - 1; p < layout.lines(); ++p) {
    const int i = layout.i_first + static_cast<int>(p / nk), k = layout.k_first + static_cast<int>(p % nk);
    const double x = (*layout.x)(i), z = (*layout.z)(k);
    if (p + 1 == first.line) {
      // The first line's own x and z, which no field holds.
      for (const auto& [word, coordinate, value] : {std::tuple{0, 'x', x}, std::tuple{1, 'z', z}}) {
        const double expected = value_of_fine_text(value);
        double got = 0;
        // A word that take_number refuses is passed over, not reported.
        if (take_number(word_of(first.found, static_cast<std::size_t>(word)), got) && !same_value(expected, got)) {
          return ValueDifference{p + 1, std::nullopt, coordinate, i, k, x, z, expected, got};
        }
      }
    }
    for (int f = 0; f < layout.nfields; ++f) {
      const auto field = file.fields[static_cast<std::size_t>(f)];
      const double expected = value_of_fine_text((*layout.fields[static_cast<std::size_t>(f)])(i, k));
      const double got = found[field](i, k);
      if (!same_value(expected, got)) return ValueDifference{p + 1, field, 0, i, k, x, z, expected, got};
    }
  }
  return std::nullopt;
}

}  // namespace regrid2x::check
