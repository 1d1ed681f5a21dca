#include "check/result/firstdifference.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "command/commandline.h"
#include "numbers/scitext.h"

namespace regrid2x::check {
namespace {

bool same_value(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

// The writer's text beyond the largest double ("1.7977+308") is that
// double, as the fine files' reader takes it.
double value_of_fine_text(double v) {
  SciText text;
  scitext(v, text.data());
  std::string_view t(text.data(), text.size());
  t.remove_prefix(std::min(t.find_first_not_of(' '), t.size()));
  double read = 0;
  if (take_number(t, read)) return read;
  return std::copysign(std::numeric_limits<double>::max(), v);
}

std::optional<ValueDifference> first_value_difference(const FineLayout& layout, std::size_t n, const FineState& found,
                                                      std::size_t from_line) {
  const StateFile& file = state_files[n];
  const auto nk = static_cast<std::size_t>(layout.k_last - layout.k_first) + 1;
  for (std::size_t p = from_line - 1; p < layout.lines(); ++p) {
    const int i = layout.i_first + static_cast<int>(p / nk), k = layout.k_first + static_cast<int>(p % nk);
    for (int f = 0; f < layout.nfields; ++f) {
      const auto field = file.fields[static_cast<std::size_t>(f)];
      const double expected = value_of_fine_text((*layout.fields[static_cast<std::size_t>(f)])(i, k));
      const double got = found[field](i, k);
      if (!same_value(expected, got))
        return ValueDifference{p + 1, field, i, k, (*layout.x)(i), (*layout.z)(k), expected, got};
    }
  }
  return std::nullopt;
}

}  // namespace regrid2x::check
