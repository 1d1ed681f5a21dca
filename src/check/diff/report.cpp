/*
 * Renders one finished comparison of two states as a text table or as a one-line JSON object, and
 * computes no difference itself. Both forms walk r.columns once and part the grid's columns from
 * the fields' by c.grid. What was not found or not compared is left out or null, never shown as 0.
 * A run without a comparison gets a failure object under the same schema version.
 */
#include "check/diff/report.h"

#include <cmath>
#include <cstdio>

#include "check/json/object.h"

namespace regrid2x::check {
namespace {

std::string figure(double v) {
  char text[32];
  // fabs clears the sign bit of a NaN, which printf may otherwise show as "-nan".
  std::snprintf(text, sizeof text, "%.5g", std::isnan(v) ? std::fabs(v) : v);
  return text;
}

// A name in a column of ten, with a blank after a longer one.
std::string label(const std::string& name) {
  // A name of 9 characters is padded to 10 and so ends in one blank; one of 10 gets its blank
  // here, and text[] never holds more than 10 and the NUL.
  if (name.size() >= 10) return name + " ";
  char text[16];
  std::snprintf(text, sizeof text, "%-10s", name.c_str());
  return text;
}

std::string place(const DiffPoint& p) {
  return "at (i, k) = (" + std::to_string(p.i) + ", " + std::to_string(p.k) + "), x = " + figure(p.x) +
         ", z = " + figure(p.z);
}

std::string column_lines(const ColumnDiff& c) {
  if (c.identical()) return label(c.name) + "identical\n";
  std::string t = label(c.name);
  // The counts differ in kind: differing goes by value, not_identical by bits, so a column can
  // have 0 of the first and still not be identical.
  if (c.differing == 0) {
    t += "equal in value, not bit for bit: " + std::to_string(c.not_identical) +
         " points (-0 against +0, or NaNs of other bits)";
  } else {
    t += std::to_string(c.differing) + " of " + std::to_string(c.points) + " points differ";
  }
  if (c.texts_differing) t += ", " + std::to_string(*c.texts_differing) + " texts";
  t += c.within ? "; within the tolerances\n" : "\n";
  // Twelve blanks: the empty label's ten and two more.
  const std::string indent = label("") + "  ";
  if (c.max_abs.any) t += indent + "max |A - B|  " + figure(c.max_abs.value) + " " + place(c.max_abs) + "\n";
  if (c.max_rel.any) t += indent + "max relative " + figure(c.max_rel.value) + " " + place(c.max_rel) + "\n";
  if (c.differing > 0) t += indent + "rms          " + figure(c.rms) + "\n";
  return t;
}

json point(const DiffPoint& p) {
  // Null keeps the key in place when no point was recorded, so that i = 0 or x = 0 is not taken
  // for one.
  if (!p.any) return nullptr;
  return json{{"value", p.value}, {"i", p.i}, {"k", p.k}, {"x", p.x}, {"z", p.z}};
}

json column_entry(const ColumnDiff& c) {
  json e = {{"identical", c.identical()},
            {"points", c.points},
            {"differing", c.differing},
            {"not_identical", c.not_identical},
            {"max_abs", point(c.max_abs)},
            {"max_rel", point(c.max_rel)},
            {"rms", c.rms},
            {"within", c.within}};
  // No key means that the texts were not compared; 0 means that they were and agree.
  if (c.texts_differing) e["texts_differing"] = *c.texts_differing;
  return e;
}

const char* verdict_word(DiffVerdict v) {
  switch (v) {
    case DiffVerdict::Identical:
      return "identical";
    case DiffVerdict::WithinTolerances:
      return "within_tolerances";
    case DiffVerdict::Different:
      return "different";
  }
  return "";
}

}  // namespace

std::string diff_table(const DiffResult& r) {
  std::string t = "regrid2x-diff: " + r.a + " against " + r.b + ", " + (r.fine ? "fine" : "coarse") + " states";
  // One tolerance above 0 shows both: abs 0.001 with rel 0 gives "--abs 0.001 --rel 0".
  if (r.tolerances.abs > 0 || r.tolerances.rel > 0) {
    t += ", tolerances --abs " + figure(r.tolerances.abs) + " --rel " + figure(r.tolerances.rel);
  }
  t += "\n\n";
  bool grid_identical = true;
  for (const ColumnDiff& c : r.columns) {
    // Grid columns are only tallied here; they come after the fields, as one line if all are
    // identical, else with each differing column listed.
    if (c.grid) {
      grid_identical = grid_identical && c.identical();
      continue;
    }
    t += column_lines(c);
  }
  if (grid_identical) {
    t += label("grid") + "identical\n";
  } else {
    t += label("grid") + "different: the states lie on other points\n";
    for (const ColumnDiff& c : r.columns) {
      if (c.grid && !c.identical()) t += column_lines(c);
    }
  }
  return t + "\n" + diff_verdict_line(r) + "\n";
}

std::string diff_json(const DiffResult& r, int status, const std::string& diagnostic) {
  json fields = json::object(), grid = json::object();
  // The choice yields a reference, so the entry lands in the chosen object itself; of two columns
  // with one name there, the later would replace the earlier.
  for (const ColumnDiff& c : r.columns) (c.grid ? grid : fields)[c.name] = column_entry(c);
  json j = object_header(diff_schema_version);
  j["a"] = r.a;
  j["b"] = r.b;
  j["grid"] = r.fine ? "fine" : "coarse";
  j["tolerances"] = {{"abs", r.tolerances.abs}, {"rel", r.tolerances.rel}};
  j["fields"] = fields;
  j["grid_columns"] = grid;
  j["verdict"] = verdict_word(r.verdict);
  j["different"] = r.different;
  j["status"] = status;
  j["diagnostic"] = diagnostic;
  return json_line(j);
}

std::string diff_failure_json(int status, std::string_view diagnostic) {
  return failure_object(diff_schema_version, status, diagnostic);
}

}  // namespace regrid2x::check
