#include "diff/result/comparison.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "base/shellword.h"
#include "diff/result/difference.h"
#include "diff/result/exactsum.h"
#include "grid/makegrids.h"
#include "netcdf/schema.h"

namespace regrid2x::diff {
namespace {

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// The point of a file's line, by its place in the file.
void locate(const FileColumns& f, std::size_t point, DiffPoint& at, double value, double a = 0, double b = 0) {
  const auto nk = static_cast<std::size_t>(f.points.k_last() - f.points.k_first()) + 1;
  at.any = true;
  at.value = value;
  at.i = f.points.i_first() + static_cast<int>(point / nk);
  at.k = f.points.k_first() + static_cast<int>(point % nk);
  at.x = f.at(point, 0);
  at.z = f.at(point, 1);
  at.a = a;
  at.b = b;
}

// A point beyond the tolerances into the box.
void take_into_box(const FileColumns& f, std::size_t point, DiffBox& box) {
  DiffPoint at;
  locate(f, point, at, 0);
  if (box.points == 0) {
    box = {at.i, at.i, at.k, at.k, at.x, at.x, at.z, at.z, 0};
  } else {
    box.i_min = std::min(box.i_min, at.i);
    box.i_max = std::max(box.i_max, at.i);
    box.k_min = std::min(box.k_min, at.k);
    box.k_max = std::max(box.k_max, at.k);
    box.x_min = std::min(box.x_min, at.x);
    box.x_max = std::max(box.x_max, at.x);
    box.z_min = std::min(box.z_min, at.z);
    box.z_max = std::max(box.z_max, at.z);
  }
  ++box.points;
}

ColumnDiff compare_column(const FileColumns& a, const FileColumns& b, std::size_t column, const Tolerances& t) {
  ColumnDiff d;
  d.name = column_name(a, column);
  d.grid = column < 2;
  if (d.grid) d.name += " of " + a.path.substr(a.path.rfind('/') + 1);
  d.column = column;
  d.points = a.count();
  long double squares = 0;
  std::size_t finite = 0;
  ExactSum sum;
  for (std::size_t p = 0; p < d.points; ++p) {
    const double x = a.at(p, column), y = b.at(p, column);
    if (std::isfinite(x) && std::isfinite(y)) {
      const long double e = static_cast<long double>(x) - static_cast<long double>(y);
      squares += e * e;
      ++finite;
      const double signed_difference = x - y;
      if (signed_difference != 0) sum.add(signed_difference);
      if (!d.min_difference.any || signed_difference < d.min_difference.value) {
        locate(a, p, d.min_difference, signed_difference, x, y);
      }
      if (!d.max_difference.any || signed_difference > d.max_difference.value) {
        locate(a, p, d.max_difference, signed_difference, x, y);
      }
    }
    if (same_bits(x, y)) continue;
    ++d.not_identical;
    if (std::isnan(x) && std::isnan(y)) continue;  // equal, though not bit for bit
    if (x == y) continue;                          // -0 against +0
    ++d.differing;
    if (std::isnan(x) || std::isnan(y)) {
      d.within = false;
      take_into_box(a, p, d.box);
      continue;
    }
    double abs, rel;
    bool beyond = true;  // beyond every finite tolerance, for an infinity
    if (std::isinf(x) || std::isinf(y)) {
      abs = std::numeric_limits<double>::infinity();
      rel = 1;
    } else {
      abs = abs_difference(x, y);
      rel = rel_difference(x, y);
      beyond = !within_abs(x, y, t.abs) && !within_rel(x, y, t.rel);
    }
    if (beyond) {
      d.within = false;
      take_into_box(a, p, d.box);
    }
    if (!d.max_abs.any || abs > d.max_abs.value) locate(a, p, d.max_abs, abs, x, y);
    if (!d.max_rel.any || rel > d.max_rel.value) locate(a, p, d.max_rel, rel, x, y);
  }
  d.rms = finite == 0 ? 0.0 : static_cast<double>(std::sqrt(squares / static_cast<long double>(finite)));
  d.mean_difference = finite == 0 ? 0.0 : sum.value() / static_cast<double>(finite);
  return d;
}

// A field of one state as an array on its points, from its file's column.
FieldArray field_of(const FileColumns& f, std::size_t column, int ni, int nk) {
  FieldArray v(ni, nk);
  std::size_t p = 0;
  for (int i = f.points.i_first(); i <= f.points.i_last(); ++i) {
    for (int k = f.points.k_first(); k <= f.points.k_last(); ++k) v(i, k) = f.at(p++, column);
  }
  return v;
}

std::vector<int> span_of(int first, int last) {
  std::vector<int> v;
  for (int n = first; n <= last; ++n) v.push_back(n);
  return v;
}

// The panels of a field (or, for none, of W_EXTRA): A, B and A - B on the
// grid's arrays of it, and the scales they are drawn on.
FieldPanels panels_of(std::optional<StateField> field, const DiffState& a, const DiffState& b, const DiffResult& r) {
  const StateFile& file = file_of(field.value_or(StateField::W));
  const auto n = static_cast<std::size_t>(&file - state_files.data());
  std::size_t column = 2;
  if (field) {
    while (file.fields[column - 2] != *field) ++column;
  } else {
    column = 2 + static_cast<std::size_t>(file.nfields);  // the value after W
  }
  const HeldPoints& p = a.files[n].points;
  const FieldArray& shape = r.fine ? fine_field(*r.grid, file.fields[0]) : coarse_field(*r.grid, file.fields[0]);
  FieldPanels panels{field,
                     field ? field_variable(*field, r.fine) : std::string(w_extra_variable),
                     p,
                     0,
                     field_of(a.files[n], column, shape.ni(), shape.nk()),
                     field_of(b.files[n], column, shape.ni(), shape.nk()),
                     FieldArray(shape.ni(), shape.nk())};
  const std::vector<int> cols = span_of(p.i_first(), p.i_last()), rows = span_of(p.k_first(), p.k_last());
  for (const int i : cols) {
    for (const int k : rows) panels.difference(i, k) = panels.a(i, k) - panels.b(i, k);
  }
  FiniteRange both, differences;
  both.see(panels.a, cols, rows);
  both.see(panels.b, cols, rows);
  differences.see(panels.difference, cols, rows);
  // A velocity on the diverging map centred on 0, as the check draws it.
  const bool velocity = field == StateField::U || field == StateField::W;
  panels.values = field_scale(both, velocity);
  panels.differences = Scale{0, std::max(-differences.lo(), differences.hi()), true};
  // Its entry among the columns: every column of the state has one.
  while (r.columns[panels.column].file != n || r.columns[panels.column].column != column) ++panels.column;
  return panels;
}

}  // namespace

std::string tolerance_text(double v) {
  char text[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    if (digits == 17 || std::strtod(text, nullptr) == v) break;
  }
  return text;
}

bool names_grid(const DiffResult& r) { return r.across || r.cells != GridCells::regrid2x_of(r.fine); }

DiffResult compare_states(const std::vector<DiffInput>& inputs, const std::vector<DiffState>& states,
                          const TextsDiffering& texts, const TextComparisons& files, const OnOneGrid& one_grid,
                          const Tolerances& tolerances, bool fields_asked, const StateDigests* digests) {
  const DiffState& a = states[0];
  const DiffState& b = states[1];
  DiffResult r;
  r.a = inputs[0].name;
  r.b = inputs[1].name;
  if (inputs.size() > 2) r.c = inputs[2].name;
  if (digests != nullptr) {
    for (std::size_t n = 0; n < digests->size(); ++n) r.sha256.push_back({inputs[n / 3].paths[n % 3], (*digests)[n]});
  }
  r.across = !one_grid.texts_compared;
  r.cells = one_grid.grid;
  r.coarsened = one_grid.coarsened;
  // The names of the state that lay on the grid compared on.
  r.fine = a.fine;
  for (std::size_t n = states.size(); n-- > 0;) {
    if (states[n].taken.grid == one_grid.grid) r.fine = states[n].fine;
  }
  r.tolerances = tolerances;
  bool identical = !r.across;
  for (std::size_t n = 0; n < a.files.size(); ++n) {
    const FileColumns& fa = a.files[n];
    const FileColumns& fb = b.files[n];
    r.texts[n] = {fa.path.substr(fa.path.rfind('/') + 1), files[n]};
    identical = identical && files[n].identical();
    // Across rungs, the fields alone: each state's x and z are its grid's,
    // which the grid rule held its records to.
    const std::size_t first = r.across ? 2 : 0;
    const std::size_t last = r.across ? 2 + static_cast<std::size_t>(fa.file->nfields) : fa.columns;
    for (std::size_t c = first; c < last; ++c) {
      ColumnDiff d = compare_column(fa, fb, c, tolerances);
      d.file = n;
      if (texts[n]) d.texts_differing = (*texts[n])[c];
      // A fine file laid out otherwise than regrid2x writes it is no text
      // of one: the two are not identical.
      identical = identical && d.identical() && (!a.fine || texts[n].has_value());
      if (!d.within) r.different.push_back(d.name);
      if (states.size() > 2) {
        const ColumnDiff bc = compare_column(fb, states[2].files[n], c, tolerances);
        FieldOrder o{d.name, d.rms, bc.rms, std::nullopt};
        if (o.rms_a_b > 0 && o.rms_b_c > 0 && std::isfinite(o.rms_a_b) && std::isfinite(o.rms_b_c)) {
          o.order = std::log2(o.rms_a_b / o.rms_b_c);
        }
        r.orders.push_back(o);
      }
      r.columns.push_back(std::move(d));
    }
  }
  r.verdict = identical             ? DiffVerdict::Identical
              : r.different.empty() ? DiffVerdict::WithinTolerances
                                    : DiffVerdict::Different;
  if (!fields_asked) return r;
  // The grid's own coordinates, on the arrays of the names: a fine state's
  // grid is the fine one of half its resolution.
  auto grid = std::make_unique<Fields>();
  if (r.fine) {
    allocfields(*grid, r.cells.halved(), true);
  } else {
    allocfields(*grid, r.cells, false);
  }
  makegrids(grid->X, grid->Z, grid->X_U, grid->Z_W, grid->X2, grid->Z2, grid->X_U2, grid->Z_W2);
  r.grid = std::move(grid);
  for (const StateField field : state_fields) r.panels.push_back(panels_of(field, a, b, r));
  if (!r.fine && !r.across) r.panels.push_back(panels_of(std::nullopt, a, b, r));
  return r;
}

namespace {

// A coarsening as the outputs say it: "coarsened from 1024x256 to 512x128".
std::string coarsening_text(const Coarsening& c) { return "coarsened from " + c.from.text() + " to " + c.to.text(); }

// A state's name, with how it was coarsened where it was.
std::string state_named(const DiffResult& r, char state, const std::string& name, bool quoted) {
  std::string s = quoted ? shell_word(name) : name;
  for (const Coarsening& c : r.coarsened) {
    if (c.state == state) s += " (" + coarsening_text(c) + ")";
  }
  return s;
}

// Why no text was compared, for states across rungs.
std::string texts_not_compared(const DiffResult& r) {
  return r.coarsened.empty() ? "the texts of coarse and fine files are not compared"
                             : "the texts of two rungs are not compared";
}

}  // namespace

std::string coarsenings_text(const DiffResult& r) {
  std::string s;
  for (const Coarsening& c : r.coarsened) {
    s += (s.empty() ? "" : ", ") + std::string(1, c.state) + " " + coarsening_text(c);
  }
  return s;
}

std::string what_was_compared(const DiffResult& r) {
  if (r.across) {
    std::string s = "the values of the fields on " + r.cells.text();
    if (!r.coarsened.empty()) s += " (" + coarsenings_text(r) + ")";
    return s + ", not the texts, the x and z columns or the value after W: " + texts_not_compared(r);
  }
  return r.fine ? "the values and the texts of the files"
                : "the values and the bytes after the last record, not the spelling of the coarse files' lines";
}

std::string diff_verdict_line(const DiffResult& r, bool quoted) {
  const std::string states = state_named(r, 'A', r.a, quoted) + " and " + state_named(r, 'B', r.b, quoted);
  const std::string after = r.across ? "; " + texts_not_compared(r) : "";
  std::string texts;
  for (const FileTextDiff& f : r.texts) {
    if (!f.text.identical()) texts += (texts.empty() ? "" : ", ") + f.name;
  }
  switch (r.verdict) {
    case DiffVerdict::Identical:
      if (r.fine) return "identical: " + states + " hold the same state, bit for bit";
      return "identical: " + states +
             " hold the same values, bit for bit, and the same bytes after the last record (the spelling of a "
             "coarse file's lines is not compared)";
    case DiffVerdict::WithinTolerances: {
      std::string line;
      if (r.tolerances.any()) {
        line = "within the tolerances: " + states + " differ nowhere by more than --abs or --rel";
      } else {
        // No tolerance was given: the values are equal, though not all
        // their bits or texts are.
        line = "equal in value: " + states + " hold equal values";
        bool bits = false;
        for (const ColumnDiff& c : r.columns) bits = bits || c.not_identical > 0;
        if (bits) line += ", not all bit for bit (-0 against +0, or NaNs of other bits)";
      }
      if (!texts.empty()) line += "; the texts of " + texts + " differ";
      return line + after;
    }
    case DiffVerdict::Different:
      break;
  }
  std::string names;
  for (const std::string& n : r.different) names += (names.empty() ? "" : ", ") + n;
  return "DIFFERENT: " + states + " differ in " + names + after;
}

}  // namespace regrid2x::diff
