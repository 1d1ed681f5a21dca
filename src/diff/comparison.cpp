/*
 * Compares two states value by value and draws one verdict from the counts. compare_states walks
 * the files and their columns in step, and compare_column turns each pair of columns into a
 * ColumnDiff whose flags feed the verdict. Both states must have the same files, columns and point
 * counts, because b is read at a's indices. diff_verdict_line then words the stored verdict
 * without comparing anything again.
 */
#include "diff/comparison.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "diff/difference.h"

namespace regrid2x::diff {
namespace {

// Unlike ==, this tells -0 from +0 and takes two NaNs with the same bits as the same.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// The point of a file's line, by its place in the file.
void locate(const FileColumns& f, std::size_t point, DiffPoint& at, double value) {
  // k runs fastest. With i and k starting at 2 and nk = 256, point 9 is i = 2, k = 11.
  const auto nk = static_cast<std::size_t>(f.points.k_last() - f.points.k_first()) + 1;
  at.any = true;
  at.value = value;
  at.i = f.points.i_first() + static_cast<int>(point / nk);
  at.k = f.points.k_first() + static_cast<int>(point % nk);
  at.x = f.at(point, 0);
  at.z = f.at(point, 1);
}

ColumnDiff compare_column(const FileColumns& a, const FileColumns& b, std::size_t column, const Tolerances& t) {
  ColumnDiff d;
  d.name = column_name(a, column);
  // The first two columns are the coordinates, which recur in each file, so their names carry the
  // file's: "x of u123hr".
  d.grid = column < 2;
  if (d.grid) d.name += " of " + a.path.substr(a.path.rfind('/') + 1);
  d.column = column;
  d.points = a.count();
  long double squares = 0;
  std::size_t finite = 0;
  for (std::size_t p = 0; p < d.points; ++p) {
    const double x = a.at(p, column), y = b.at(p, column);
    if (std::isfinite(x) && std::isfinite(y)) {
      const long double e = static_cast<long double>(x) - static_cast<long double>(y);
      // Equal points count in the rms as well: one difference of 2 among four finite points gives
      // sqrt(4 / 4) = 1.
      squares += e * e;
      ++finite;
    }
    if (same_bits(x, y)) continue;
    ++d.not_identical;
    if (std::isnan(x) && std::isnan(y)) continue;  // equal, though not bit for bit
    if (x == y) continue;                          // -0 against +0
    ++d.differing;
    // A NaN against a number is a difference without a size: it breaks the tolerances but stays
    // out of the maxima.
    if (std::isnan(x) || std::isnan(y)) {
      d.within = false;
      continue;
    }
    double abs, rel;
    if (std::isinf(x) || std::isinf(y)) {
      // Beyond every finite tolerance.
      abs = std::numeric_limits<double>::infinity();
      rel = 1;
      d.within = false;
    } else {
      abs = abs_difference(x, y);
      rel = rel_difference(x, y);
      // Meeting either tolerance is enough; a point is beyond them when it fails both.
      if (!within_abs(x, y, t.abs) && !within_rel(x, y, t.rel)) d.within = false;
    }
    // The strict comparison keeps the first of several equally large points.
    if (!d.max_abs.any || abs > d.max_abs.value) locate(a, p, d.max_abs, abs);
    if (!d.max_rel.any || rel > d.max_rel.value) locate(a, p, d.max_rel, rel);
  }
  d.rms = finite == 0 ? 0.0 : static_cast<double>(std::sqrt(squares / static_cast<long double>(finite)));
  return d;
}

}  // namespace

DiffResult compare_states(const DiffState& a, const DiffState& b, const TextsDiffering& texts,
                          const TextComparisons& files, const std::string& a_path, const std::string& b_path,
                          const Tolerances& tolerances) {
  DiffResult r;
  r.a = a_path;
  r.b = b_path;
  r.fine = a.fine;
  r.tolerances = tolerances;
  bool identical = true;
  for (std::size_t n = 0; n < a.files.size(); ++n) {
    const FileColumns& fa = a.files[n];
    const FileColumns& fb = b.files[n];
    r.texts[n] = {fa.path.substr(fa.path.rfind('/') + 1), files[n]};
    identical = identical && files[n].identical();
    for (std::size_t c = 0; c < fa.columns; ++c) {
      ColumnDiff d = compare_column(fa, fb, c, tolerances);
      d.file = n;
      if (texts[n]) d.texts_differing = (*texts[n])[c];
      // A fine file laid out otherwise than regrid2x writes it is no text
      // of one: the two are not identical.
      identical = identical && d.identical() && (!a.fine || texts[n].has_value());
      if (!d.within) r.different.push_back(d.name);
      r.columns.push_back(std::move(d));
    }
  }
  // Differing texts alone rule out Identical, so WithinTolerances can also mean that the values
  // agree bit for bit.
  r.verdict = identical             ? DiffVerdict::Identical
              : r.different.empty() ? DiffVerdict::WithinTolerances
                                    : DiffVerdict::Different;
  return r;
}

std::string diff_verdict_line(const DiffResult& r) {
  const std::string states = r.a + " and " + r.b;
  switch (r.verdict) {
    case DiffVerdict::Identical:
      return "identical: " + states + " hold the same state, bit for bit";
    case DiffVerdict::WithinTolerances: {
      std::string line = "within the tolerances: " + states + " differ nowhere by more than --abs or --rel";
      std::string texts;
      for (const FileTextDiff& f : r.texts) {
        if (!f.text.identical()) texts += (texts.empty() ? "" : ", ") + f.name;
      }
      if (!texts.empty()) line += "; the texts of " + texts + " differ";
      return line;
    }
    case DiffVerdict::Different:
      break;
  }
  std::string names;
  for (const std::string& n : r.different) names += (names.empty() ? "" : ", ") + n;
  return "DIFFERENT: " + states + " differ in " + names;
}

}  // namespace regrid2x::diff
