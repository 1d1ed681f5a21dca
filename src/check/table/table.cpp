#include "check/table/table.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>

#include "check/table/shown.h"

namespace regrid2x::check {
namespace {

// Five significant digits, right-aligned in a column of 12; a NaN has no
// sign.
std::string cell(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%12.5g", std::isnan(v) ? std::fabs(v) : v);
  return text;
}

// A figure that uses values not read whole.
std::string cell_if(bool read_whole, double v) {
  if (read_whole) return cell(v);
  char text[32];
  std::snprintf(text, sizeof text, "%12s", "n/a");
  return text;
}

// Five significant digits, as the lines of a fine file give a value.
std::string figure(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.5g", std::isnan(v) ? std::fabs(v) : v);
  return text;
}

std::string label(const std::string& name) {
  char text[32];
  std::snprintf(text, sizeof text, "%-10s", name.c_str());
  return text;
}

std::string joined(std::span<const FileRecord> files) {
  std::string names;
  for (const FileRecord& f : files) names += (names.empty() ? "" : " ") + f.name;
  return names;
}

// A text of a difference, or what stands where a file or the rendering
// ended before it.
std::string text_or_end(const std::string& text) {
  return text.empty() ? std::string("the end of the file") : shown(text);
}

}  // namespace

std::string table_text(const CheckResult& r) {
  const Figures& g = r.figures;
  std::string t = "regrid2x-check: state " + shown(r.state);
  // The grid, where it is not regrid2x's.
  if (!r.on_regrid2x_grid()) t += " on " + r.grid.text() + " (fine " + r.grid.doubled().text() + ")";
  t += ", " + joined(r.coarse_files()) + " regridded against " + joined(r.fine_files()) + "\n\n";
  t += label("field") + "  min coarse    min fine  max coarse    max fine mean coarse   mean fine\n";
  for (const StateField field : state_fields) {
    const FieldFigures& f = g[field];
    const bool whole = f.fine_read_whole;
    t += label(name_of(field)) + cell(f.coarse.min) + cell_if(whole, f.fine.min) + cell(f.coarse.max) +
         cell_if(whole, f.fine.max) + cell(f.coarse.mean) + cell_if(whole, f.fine.mean) + "\n";
  }
  t += "\n";
  t += label("field") + "  mean drift  round trip seam coarse   seam fine\n";
  for (const StateField field : state_fields) {
    const FieldFigures& f = g[field];
    const bool whole = f.fine_read_whole;
    t += label(name_of(field)) + cell_if(whole, f.mean_drift) + cell_if(whole, f.round_trip) + cell(f.seam_coarse) +
         cell_if(whole, f.seam_fine) + "\n";
  }
  t += "round trip: the largest |fine averaged onto the coarse points - coarse| / (coarse max - coarse min)\n\n";
  t += label("grid") + " |W| z = 0   |W| z = 1     max |D|       rms D\n";
  t += label("coarse") + cell(g.walls_coarse.bottom) + cell(g.walls_coarse.top) + cell(g.divergence_coarse.max) +
       cell(g.divergence_coarse.rms) + "\n";
  t += label("fine") + cell_if(g.walls_fine.read_whole, g.walls_fine.bottom) +
       cell_if(g.walls_fine.read_whole, g.walls_fine.top) +
       cell_if(g.divergence_fine.read_whole, g.divergence_fine.max) +
       cell_if(g.divergence_fine.read_whole, g.divergence_fine.rms) + "\n";
  t += "fine before the text: max |D| " + figure(g.divergence_fine_before_text.max) + ", rms D " +
       figure(g.divergence_fine_before_text.rms) + " (the regrid's U and W before five digits round them)\n\n";
  for (const FileRecord& f : r.fine_files()) {
    const FineVerdict& v = f.verdict;
    t += label(f.name) + verdict_text(v) + "\n";
    // The line that differs, as the regrid writes it and as the file holds
    // it (for a longer file, the first line after the text).
    const bool lines_shown = v.fault == FineFault::Differs || v.fault == FineFault::NotAFineFile ||
                             v.fault == FineFault::Longer ||
                             (v.fault == FineFault::CutShort && v.difference && !v.difference->found.empty());
    if (!lines_shown) continue;
    assert(v.difference.has_value());  // these faults always come with the line where the file differs
    t += label("") + "  expected " + text_or_end(v.difference->expected) + "\n";
    t += label("") + "  found    " + text_or_end(v.difference->found) + "\n";
    if (v.fault != FineFault::Differs) continue;
    if (const auto& d = v.first_value) {
      t += label("") + "  first value that differs: line " + std::to_string(d->line) + ", " + d->column() +
           " at (i, k) = (" + std::to_string(d->i) + ", " + std::to_string(d->k) + "), x = " + figure(d->x) +
           ", z = " + figure(d->z) + ": expected " + figure(d->expected) + ", found " + figure(d->found) + "\n";
    } else {
      t += label("") + "  only the text differs: every value is a fresh regrid's\n";
    }
  }
  for (const std::string& note : r.notes) t += "note: " + note + "\n";
  t += "\n";
  return t + verdict_line(r) + "\n";
}

}  // namespace regrid2x::check
