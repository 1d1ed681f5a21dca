#include "check/json/json.h"

#include <nlohmann/json.hpp>

namespace regrid2x::check {

std::string json_text(const CheckResult& r) {
  using json = nlohmann::ordered_json;
  const Figures& g = r.figures;
  const auto extremes = [](const Extremes& e) { return json{{"min", e.min}, {"max", e.max}, {"mean", e.mean}}; };
  json fields = json::object();
  for (const StateField field : state_fields) {
    const FieldFigures& f = g[field];
    fields[name_of(field)] = json{{"coarse", extremes(f.coarse)},
                                  {"fine", extremes(f.fine)},
                                  {"mean_drift", f.mean_drift},
                                  {"round_trip", f.round_trip},
                                  {"seam", {{"coarse", f.seam_coarse}, {"fine", f.seam_fine}}}};
  }
  json files = json::object();
  for (const FileRecord& f : r.fine_files()) {
    const auto& difference = f.verdict.difference;
    json verdict = {{"identical", !difference}};
    if (difference) {
      verdict["line"] = difference->line;
      verdict["expected"] = difference->expected;
      verdict["found"] = difference->found;
    }
    files[f.name] = verdict;
  }
  json report = {{"state", r.state},
                 {"fields", fields},
                 {"walls",
                  {{"coarse", {{"bottom", g.walls_coarse.bottom}, {"top", g.walls_coarse.top}}},
                   {"fine", {{"bottom", g.walls_fine.bottom}, {"top", g.walls_fine.top}}}}},
                 {"divergence",
                  {{"coarse", {{"max", g.divergence_coarse.max}, {"rms", g.divergence_coarse.rms}}},
                   {"fine", {{"max", g.divergence_fine.max}, {"rms", g.divergence_fine.rms}}}}},
                 {"identical", r.identical()},
                 {"files", files},
                 {"notes", r.notes}};
  if (!r.files[0].sha256.empty()) {
    json sha256 = json::object();
    for (const FileRecord& f : r.files) sha256[f.name] = f.sha256;
    report["sha256"] = sha256;
  }
  // Invalid UTF-8 in a line found in a file is shown, not refused.
  return report.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace regrid2x::check
