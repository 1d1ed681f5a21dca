/*
 * Turns a finished comparison into a JSON object, and that object into a line of text. diff_object
 * does the assembly, with column_entry for a column's figures and point for a place in the grid;
 * diff_json serialises what it returns. Absent things take two forms that a reader must tell
 * apart: a key left out when that part was not asked for or does not apply, and a null when the
 * figure was sought but does not exist.
 */
#include "diff/json/json.h"

#include <span>
#include <string>

#include "netcdf/schema.h"
#include "report/jsonobject.h"

namespace regrid2x::diff {
namespace {

json point(const DiffPoint& p) {
  if (!p.any) return nullptr;
  return json{{"value", p.value}, {"i", p.i}, {"k", p.k}, {"x", p.x}, {"z", p.z}};
}

json column_entry(const ColumnDiff& c) {
  // Minimum, maximum and mean of A - B come from the same points, those finite in both states, so
  // min_difference.any also decides whether the mean exists. With no such point all three are
  // null, while rms is the 0 that compare_column gives it.
  json e = {{"identical", c.identical()},
            {"points", c.points},
            {"differing", c.differing},
            {"not_identical", c.not_identical},
            {"max_abs", point(c.max_abs)},
            {"max_rel", point(c.max_rel)},
            {"rms", c.rms},
            {min_a_minus_b_attribute, c.min_difference.any ? json(c.min_difference.value) : json(nullptr)},
            {max_a_minus_b_attribute, c.max_difference.any ? json(c.max_difference.value) : json(nullptr)},
            {mean_a_minus_b_attribute, c.min_difference.any ? json(c.mean_difference) : json(nullptr)},
            {"within", c.within}};
  if (c.texts_differing) e["texts_differing"] = *c.texts_differing;
  const DiffBox& b = c.box;
  // The box gathers the points beyond the tolerances, so a column can have differing points and
  // still a null box.
  e["box"] = b.points == 0 ? json(nullptr)
                           : json{{"i", {b.i_min, b.i_max}},
                                  {"k", {b.k_min, b.k_max}},
                                  {"x", {b.x_min, b.x_max}},
                                  {"z", {b.z_min, b.z_max}},
                                  {"points", b.points}};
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

json diff_object(const DiffResult& r, int status, const std::string& diagnostic) {
  json fields = json::object(), grid = json::object();
  // The names are the keys, so they must not repeat within one object. compare_column adds " of "
  // and the file's name to the x and z columns, which keeps those of the three files apart.
  for (const ColumnDiff& c : r.columns) (c.grid ? grid : fields)[c.name] = column_entry(c);
  json j = object_header(diff_schema_version);
  j["a"] = r.a;
  j["b"] = r.b;
  if (!r.c.empty()) j["c"] = r.c;
  j["grid"] = r.fine ? "fine" : "coarse";
  if (names_grid(r)) j["compared_on"] = r.cells.text();
  if (r.across) {
    json coarsened = json::array();
    for (const Coarsening& c : r.coarsened) {
      // The state's capital letter becomes the small one used for the keys above: 'B' - 'A' + 'a'
      // is 'b'.
      coarsened.push_back({{"state", std::string(1, static_cast<char>(c.state - 'A' + 'a'))},
                           {"from", c.from.text()},
                           {"to", c.to.text()}});
    }
    j["coarsened"] = coarsened;
  }
  if (!r.orders.empty()) {
    json orders = json::object();
    for (const FieldOrder& o : r.orders) {
      // The order is null when either RMS is 0 or not finite, as the logarithm of their ratio
      // would mean nothing. With rms_a_b 0.04 and rms_b_c 0.01 it is log2(4) = 2.
      orders[o.name] = {
          {"rms_a_b", o.rms_a_b}, {"rms_b_c", o.rms_b_c}, {"order", o.order ? json(*o.order) : json(nullptr)}};
    }
    j["convergence"] = orders;
  }
  j["tolerances"] = {{"abs", r.tolerances.abs}, {"rel", r.tolerances.rel}};
  j["fields"] = fields;
  j["grid_columns"] = grid;
  json texts = json::object();
  // Across rungs the texts are not compared although r.texts still has its entries, so an empty
  // span stands in for them and "texts" comes out as an empty object.
  for (const FileTextDiff& f : r.across ? std::span<const FileTextDiff>() : std::span<const FileTextDiff>(r.texts)) {
    texts[f.name] = {{"identical", f.text.identical()},
                     {"differs_from_line", f.text.differs_from_line ? json(*f.text.differs_from_line) : json(nullptr)},
                     {"after_records", {{"a", f.text.a_after}, {"b", f.text.b_after}, {"alike", f.text.after_alike}}}};
  }
  j["texts"] = texts;
  // Each file in the check's words: identical, or differs (in its values or
  // its text).
  json files = json::object();
  for (std::size_t n = 0; n < (r.across ? 0 : r.texts.size()); ++n) {
    bool identical = r.texts[n].text.identical();
    // Columns of other files leave the flag alone. Tolerances play no part here: a file with one
    // value off by less than --abs "differs", even where the whole verdict is within_tolerances.
    for (const ColumnDiff& c : r.columns) identical = identical && (c.file != n || c.identical());
    files[r.texts[n].name] = {{"identical", identical}, {"verdict", identical ? "identical" : "differs"}};
  }
  j["files"] = files;
  if (!r.sha256.empty()) {
    json sha256 = json::object();
    for (const FileDigest& f : r.sha256) sha256[f.path] = f.sha256;
    j["sha256"] = sha256;
  }
  j["verdict"] = verdict_word(r.verdict);
  j["compared"] = what_was_compared(r);
  j["different"] = r.different;
  j["status"] = status;
  j["diagnostic"] = diagnostic;
  return j;
}

std::string diff_json(const DiffResult& r, int status, const std::string& diagnostic) {
  return json_line(diff_object(r, status, diagnostic));
}

std::string diff_failure_json(int status, std::string_view diagnostic) {
  return failure_object(diff_schema_version, status, diagnostic);
}

}  // namespace regrid2x::diff
