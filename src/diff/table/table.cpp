#include "diff/table/table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "diff/result/difference.h"

namespace regrid2x::diff {
namespace {

std::string figure(double v, int digits = 5) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*g", digits, std::isnan(v) ? std::fabs(v) : v);
  return text;
}

// A decimal, digits x 10^exponent.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// The first n significant digits of an exact value, the rest cut.
Decimal cut(const LeadingDigits& v, std::size_t n) {
  return {v.digits.substr(0, n), v.exponent + static_cast<int>(v.digits.size() - n)};
}

// Whether x > y; y may be 0.  Digits have no leading zero.
bool greater(const Decimal& x, const Decimal& y) {
  if (y.digits.find_first_not_of('0') == std::string::npos) return x.digits.find_first_not_of('0') != std::string::npos;
  const int x_top = x.exponent + static_cast<int>(x.digits.size()),
            y_top = y.exponent + static_cast<int>(y.digits.size());
  if (x_top != y_top) return x_top > y_top;
  const std::size_t length = std::max(x.digits.size(), y.digits.size());
  std::string a = x.digits, b = y.digits;
  a.resize(length, '0');
  b.resize(length, '0');
  return a > b;
}

// A figure's text ("1.0804", "4.8134034e+04", "0.0010000000000047") as
// printf's %.Ng writes it, of a decimal of N significant digits.
std::string g_text(const Decimal& d) {
  const auto n = static_cast<int>(d.digits.size());
  const int e = d.exponent + n - 1;  // of the first digit
  const auto strip = [](std::string t) {
    if (t.find('.') == std::string::npos) return t;
    t.erase(t.find_last_not_of('0') + 1);
    if (t.back() == '.') t.pop_back();
    return t;
  };
  if (e < -4 || e >= n) {
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", e < 0 ? '-' : '+', std::abs(e));
    return strip(d.digits.substr(0, 1) + "." + d.digits.substr(1)) + exponent;
  }
  if (e < 0) return strip("0." + std::string(static_cast<std::size_t>(-e - 1), '0') + d.digits);
  return strip(d.digits.substr(0, static_cast<std::size_t>(e) + 1) + "." +
               d.digits.substr(static_cast<std::size_t>(e) + 1));
}

// A tolerance's text read as the decimal it is ("1e-05": 1 x 10^-5).
Decimal decimal_of(const std::string& text) {
  Decimal d;
  const std::size_t e = text.find('e');
  const std::string mantissa = text.substr(0, e);
  const std::size_t point = mantissa.find('.');
  d.digits = mantissa;
  if (point != std::string::npos) {
    d.digits.erase(point, 1);
    d.exponent = -static_cast<int>(mantissa.size() - point - 1);
  }
  if (e != std::string::npos) d.exponent += std::atoi(text.c_str() + e + 1);
  d.digits.erase(0, std::min(d.digits.find_first_not_of('0'), d.digits.size() - 1));
  return d;
}

// A figure beside the tolerance it was tested against: five significant
// digits, unless the point's exact difference (or ratio) lies beyond the
// tolerance and its first five digits do not.  A difference just beyond a
// tolerance can round to the tolerance's own double, so such a figure is
// cut from the exact value: the fewest digits (up to 17) that set it above
// both the tolerance's double and the tolerance as the header prints it,
// and one more, so that how far beyond it lies reads too
// (0.0010000000000047 beside --abs 0.001); where 17 digits cannot, "> "
// and the tolerance.
std::string figure_beside(const DiffPoint& at, double tolerance, bool relative) {
  if (!std::isfinite(at.a) || !std::isfinite(at.b)) return figure(at.value);
  if (relative ? within_rel(at.a, at.b, tolerance) : within_abs(at.a, at.b, tolerance)) return figure(at.value);
  const LeadingDigits exact = relative ? rel_difference_digits(at.a, at.b) : abs_difference_digits(at.a, at.b);
  const LeadingDigits own = tolerance > 0 ? digits_of(tolerance) : LeadingDigits{"0", 0, false};
  const Decimal own_double{own.digits, own.exponent}, shown = decimal_of(tolerance_text(tolerance));
  const auto above = [&](std::size_t n) { return greater(cut(exact, n), own_double) && greater(cut(exact, n), shown); };
  if (above(5)) return figure(at.value);
  for (std::size_t digits = 6; digits <= 17; ++digits) {
    if (above(digits)) return g_text(cut(exact, std::min<std::size_t>(digits + 1, 17)));
  }
  return "> " + tolerance_text(tolerance);
}

// A least or greatest A - B: five significant digits, or, where its
// magnitude is the largest |A - B| beyond --abs, that figure's own digits
// with its sign, so that the two never read apart.
std::string signed_figure(const DiffPoint& at, const DiffPoint& max_abs, double tolerance) {
  if (!max_abs.any || std::fabs(at.value) != max_abs.value || at.value == 0) return figure(at.value);
  std::string magnitude = figure_beside(max_abs, tolerance, false);
  if (at.value > 0) return magnitude;
  if (magnitude.rfind("> ", 0) == 0) return "< -" + magnitude.substr(2);
  return "-" + magnitude;
}

// A name in a column of ten, with a blank after a longer one.
std::string label(const std::string& name) {
  if (name.size() >= 10) return name + " ";
  char text[16];
  std::snprintf(text, sizeof text, "%-10s", name.c_str());
  return text;
}

std::string place(const DiffPoint& p) {
  return "at (i, k) = (" + std::to_string(p.i) + ", " + std::to_string(p.k) + "), x = " + figure(p.x) +
         ", z = " + figure(p.z);
}

// Where the points beyond the tolerances lie.
std::string box_text(const DiffBox& b) {
  return "(i, k) = (" + std::to_string(b.i_min) + ".." + std::to_string(b.i_max) + ", " + std::to_string(b.k_min) +
         ".." + std::to_string(b.k_max) + "), x = " + figure(b.x_min) + ".." + figure(b.x_max) +
         ", z = " + figure(b.z_min) + ".." + figure(b.z_max) + ", " + std::to_string(b.points) +
         (b.points == 1 ? " point" : " points") + " beyond the tolerances";
}

std::string column_lines(const ColumnDiff& c, const Tolerances& tolerances) {
  if (c.identical()) return label(c.name) + "identical\n";
  std::string t = label(c.name);
  if (c.differing > 0) {
    t += std::to_string(c.differing) + " of " + std::to_string(c.points) + " points differ";
  } else if (c.not_identical > 0) {
    t += "equal in value, not bit for bit: " + std::to_string(c.not_identical) +
         " points (-0 against +0, or NaNs of other bits)";
  }
  if (c.differing == 0 && c.not_identical == 0) {
    t += "equal bit for bit: " + std::to_string(c.texts_differing.value_or(0)) + " texts spelled otherwise";
  } else if (c.texts_differing) {
    t += ", " + std::to_string(*c.texts_differing) + " texts";
  }
  t += c.within ? "; within the tolerances\n" : "\n";
  const std::string indent = label("") + "  ";
  if (c.max_abs.any) {
    t += indent + "max |A - B|  " + figure_beside(c.max_abs, tolerances.abs, false) + " " + place(c.max_abs) + "\n";
  }
  if (c.max_rel.any) {
    t += indent + "max relative " + figure_beside(c.max_rel, tolerances.rel, true) + " " + place(c.max_rel) + "\n";
  }
  if (c.differing > 0) t += indent + "rms          " + figure(c.rms) + "\n";
  if (c.differing > 0 && c.min_difference.any) {
    t += indent + "A - B        min " + signed_figure(c.min_difference, c.max_abs, tolerances.abs) + ", max " +
         signed_figure(c.max_difference, c.max_abs, tolerances.abs) + ", mean " + figure(c.mean_difference) + "\n";
  }
  if (c.box.points > 0) t += indent + "box          " + box_text(c.box) + "\n";
  return t;
}

// How a file's text differs beyond its values: its lines, and what
// follows the last record's line.
std::string text_difference(const TextComparison& d) {
  std::string t;
  if (d.differs_from_line) t = "differs from line " + std::to_string(*d.differs_from_line);
  if (d.a_after != d.b_after) {
    t += (t.empty() ? "" : "; ") + std::string("A holds ") + std::to_string(d.a_after) +
         " bytes after the last record's line, B " + std::to_string(d.b_after);
  } else if (!d.after_alike) {
    t += (t.empty() ? "" : "; ") + std::string("the ") + std::to_string(d.a_after) +
         " bytes after the last record's line differ";
  }
  return t;
}

}  // namespace

// An order of convergence, to two decimals: "2.00".
std::string fixed_figure(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// Each field's observed order of convergence, from A, B and C.
std::string orders_lines(const DiffResult& r) {
  std::string t = "\norder of convergence, log2(rms(A - B) / rms(B - C)), on " + r.cells.text() + ":\n";
  for (const FieldOrder& o : r.orders) {
    t += label(o.name) + (o.order ? fixed_figure(*o.order) : std::string("none")) + "  (rms(A - B) " +
         figure(o.rms_a_b) + ", rms(B - C) " + figure(o.rms_b_c) + ")\n";
  }
  return t;
}

// The header's states: "A against B, coarse states", or across rungs
// "A (512x128) against B (1024x256), compared on 512x128 (B coarsened from
// 1024x256 to 512x128)".
std::string states_compared(const DiffResult& r) {
  if (!r.across) {
    std::string t = r.a + " against " + r.b + ", " + (r.fine ? "fine" : "coarse") + " states";
    if (names_grid(r)) t += " on " + r.cells.text();
    return t;
  }
  const auto grid_of = [&](char state) {
    for (const Coarsening& c : r.coarsened) {
      if (c.state == state) return c.from.text();
    }
    return r.cells.text();
  };
  std::string t = r.a + " (" + grid_of('A') + ") against " + r.b + " (" + grid_of('B') + ")";
  if (!r.c.empty()) t += ", " + r.c + " (" + grid_of('C') + ") for the order of convergence";
  t += ", compared on " + r.cells.text();
  if (!r.coarsened.empty()) t += " (" + coarsenings_text(r) + ")";
  return t;
}

std::string diff_table(const DiffResult& r) {
  std::string t = "regrid2x-diff: " + states_compared(r);
  if (r.tolerances.any()) {
    t += ", tolerances --abs " + tolerance_text(r.tolerances.abs) + " --rel " + tolerance_text(r.tolerances.rel);
  }
  t += "\n\n";
  if (r.across) {
    for (const ColumnDiff& c : r.columns) t += column_lines(c, r.tolerances);
    t += label("compared") + what_was_compared(r) + "\n";
    if (!r.orders.empty()) t += orders_lines(r);
    return t + "\n" + diff_verdict_line(r) + "\n";
  }
  bool grid_identical = true;
  for (const ColumnDiff& c : r.columns) {
    if (c.grid) {
      grid_identical = grid_identical && c.identical();
      continue;
    }
    t += column_lines(c, r.tolerances);
  }
  if (grid_identical) {
    t += label("grid") + "identical\n";
  } else {
    t += label("grid") + "different: the states lie on other points\n";
    for (const ColumnDiff& c : r.columns) {
      if (c.grid && !c.identical()) t += column_lines(c, r.tolerances);
    }
  }
  for (const FileTextDiff& f : r.texts) {
    if (!f.text.identical()) t += label("text of " + f.name) + text_difference(f.text) + "\n";
  }
  return t + "\n" + diff_verdict_line(r) + "\n";
}

}  // namespace regrid2x::diff
