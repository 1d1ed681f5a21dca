/*
 * Turns a CheckResult into the JSON report. check_object gathers the figures, the verdict on each
 * fine file and the fingerprints into one object, and json_text renders that object as a line.
 * Figures that need fine values are left out when those were not read whole, and a fine_read_whole
 * flag beside them says which case holds. failure_json serves a check without a result and carries
 * the same schema version.
 */
#include "check/json/json.h"

#include <cassert>

#include "report/jsonobject.h"

namespace regrid2x::check {
namespace {

json extremes(const Extremes& e) { return json{{"min", e.min}, {"max", e.max}, {"mean", e.mean}}; }

// Drift and round trip compare fine with coarse, so they drop out together with the fine extremes,
// while the coarse figures and the coarse seam remain.
json field_entry(const FieldFigures& f) {
  if (!f.fine_read_whole) {
    return json{{"coarse", extremes(f.coarse)}, {"seam", {{"coarse", f.seam_coarse}}}, {"fine_read_whole", false}};
  }
  return json{{"coarse", extremes(f.coarse)},
              {"fine", extremes(f.fine)},
              {"mean_drift", f.mean_drift},
              {"round_trip", f.round_trip},
              {"seam", {{"coarse", f.seam_coarse}, {"fine", f.seam_fine}}},
              {"fine_read_whole", true}};
}

// The keys depend on the fault: a script should read identical or verdict first and then look for
// the keys that go with it.
json file_entry(const FineVerdict& v) {
  json entry = {{"identical", v.fault == FineFault::None}};
  const auto& difference = v.difference;
  switch (v.fault) {
    case FineFault::None:
      break;
    case FineFault::Differs:
    case FineFault::NotAFineFile:
    case FineFault::Longer:
    case FineFault::CutShort:
      // These faults always come with the line where the file differs.
      assert(difference.has_value());
      entry["line"] = difference->line;
      entry["expected"] = difference->expected;
      entry["found"] = difference->found;
      break;
    case FineFault::Missing:
    case FineFault::Unreadable:
      break;
  }
  entry["verdict"] = verdict_word(v.fault);
  entry["text"] = verdict_text(v);
  // A missing file gets no reason key, even when the verdict holds a reason.
  if (!v.reason.empty() && v.fault != FineFault::Missing) entry["reason"] = v.reason;
  // Text found on the differing line means the file stops partway through it; empty text means it
  // stops at a line's end. The difference is present here, as asserted above for CutShort.
  if (v.fault == FineFault::CutShort) entry["ends_inside_line"] = !difference->found.empty();
  if (v.fault == FineFault::Longer) entry["extra_bytes"] = v.extra;
  if (v.fault == FineFault::Differs) {
    const auto& d = v.first_value;
    // For a Differs fault the key is present even if no value could be singled out; it is then
    // null.
    entry["first_difference"] =
        d ? json{{"line", d->line}, {"field", d->column()},    {"i", d->i},        {"k", d->k}, {"x", d->x},
                 {"z", d->z},       {"expected", d->expected}, {"found", d->found}}
          : json(nullptr);
  }
  if (v.fault != FineFault::None) entry["lines_of_a_fresh_regrid"] = v.lines;
  return entry;
}

}  // namespace

json check_object(const CheckResult& r, int status, const std::string& diagnostic) {
  const Figures& g = r.figures;
  json fields = json::object();
  for (const StateField field : state_fields) fields[name_of(field)] = field_entry(g[field]);
  json files = json::object();
  for (const FileRecord& f : r.fine_files()) files[f.name] = file_entry(f.verdict);
  const auto pair = [](const char* a, double x, const char* b, double y) { return json{{a, x}, {b, y}}; };
  json walls = {{"coarse", pair("bottom", g.walls_coarse.bottom, "top", g.walls_coarse.top)}};
  // Only the figures depend on the reading; the flag after them is written in both cases.
  if (g.walls_fine.read_whole) walls["fine"] = pair("bottom", g.walls_fine.bottom, "top", g.walls_fine.top);
  walls["fine_read_whole"] = g.walls_fine.read_whole;
  json divergence = {{"coarse", pair("max", g.divergence_coarse.max, "rms", g.divergence_coarse.rms)}};
  if (g.divergence_fine.read_whole) {
    divergence["fine"] = pair("max", g.divergence_fine.max, "rms", g.divergence_fine.rms);
  }
  divergence["fine_read_whole"] = g.divergence_fine.read_whole;
  // Written unconditionally, unlike the fine divergence above.
  divergence["fine_before_text"] =
      pair("max", g.divergence_fine_before_text.max, "rms", g.divergence_fine_before_text.rms);
  json report = object_header(check_schema_version);
  report["state"] = r.state;
  // The key appears only for another grid, so its absence means regrid2x's own.
  if (!r.on_regrid2x_grid()) report["grid"] = r.grid.text();
  report["fields"] = fields;
  report["walls"] = walls;
  report["divergence"] = divergence;
  report["identical"] = r.identical();
  report["verdict"] = r.identical() ? "identical" : "different";  // the diff's word for it
  report["files"] = files;
  report["notes"] = r.notes;
  // The first file's fingerprint stands for all: if it is empty, the whole sha256 key is left out.
  if (!r.files[0].sha256.empty()) {
    json sha256 = json::object();
    for (const FileRecord& f : r.files) sha256[f.name] = f.sha256;
    report["sha256"] = sha256;
  }
  report["status"] = status;
  report["diagnostic"] = diagnostic;
  return report;
}

std::string json_text(const CheckResult& r, int status, const std::string& diagnostic) {
  return json_line(check_object(r, status, diagnostic));
}

std::string failure_json(int status, std::string_view diagnostic) {
  return failure_object(check_schema_version, status, diagnostic);
}

}  // namespace regrid2x::check
