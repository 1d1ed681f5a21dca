#include "check/report.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace regrid2x::check {
namespace {

// Five significant digits, right-aligned in a column of 12.
std::string cell(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%12.5g", v);
  return text;
}

std::string label(const std::string& name) {
  char text[32];
  std::snprintf(text, sizeof text, "%-10s", name.c_str());
  return text;
}

std::string quoted(const std::string& s) { return nlohmann::json(s).dump(); }

std::string joined(const std::array<std::string, 3>& names) {
  return names[0] + " " + names[1] + " " + names[2];
}

}  // namespace

bool Report::identical() const {
  for (const FileVerdict& f : files) {
    if (f.difference) return false;
  }
  return true;
}

std::string table_text(const Report& r) {
  const std::array<std::string, 3> fine = {r.files[0].name, r.files[1].name, r.files[2].name};
  std::string t = "regrid2x-check: state " + quoted(r.state) + ", " + joined(r.coarse) + " regridded against " +
                  joined(fine) + "\n\n";
  t += label("field") + "  min coarse    min fine  max coarse    max fine mean coarse   mean fine\n";
  for (std::size_t n = 0; n < field_names.size(); ++n) {
    const FieldFigures& f = r.figures.fields[n];
    t += label(field_names[n]) + cell(f.coarse.min) + cell(f.fine.min) + cell(f.coarse.max) +
         cell(f.fine.max) + cell(f.coarse.mean) + cell(f.fine.mean) + "\n";
  }
  t += "\n";
  t += label("field") + "  mean drift  round trip seam coarse   seam fine\n";
  for (std::size_t n = 0; n < field_names.size(); ++n) {
    const FieldFigures& f = r.figures.fields[n];
    t += label(field_names[n]) + cell(f.mean_drift) + cell(f.round_trip) + cell(f.seam_coarse) +
         cell(f.seam_fine) + "\n";
  }
  t += "\n";
  t += label("grid") + " |W| z = 0   |W| z = 1     max |D|       rms D\n";
  t += label("coarse") + cell(r.figures.walls_coarse.bottom) + cell(r.figures.walls_coarse.top) +
       cell(r.figures.divergence_coarse.max) + cell(r.figures.divergence_coarse.rms) + "\n";
  t += label("fine") + cell(r.figures.walls_fine.bottom) + cell(r.figures.walls_fine.top) +
       cell(r.figures.divergence_fine.max) + cell(r.figures.divergence_fine.rms) + "\n\n";
  std::string different;
  for (const FileVerdict& f : r.files) {
    if (!f.difference) {
      t += label(f.name) + "identical to a fresh regrid\n";
      continue;
    }
    different += (different.empty() ? "" : " ") + f.name;
    t += label(f.name) + "differs from line " + std::to_string(f.difference->line) + "\n";
    t += label("") + "  expected " + (f.difference->expected.empty() ? std::string("the end of the file")
                                                                    : quoted(f.difference->expected)) + "\n";
    t += label("") + "  found    " + (f.difference->found.empty() ? std::string("the end of the file")
                                                                 : quoted(f.difference->found)) + "\n";
  }
  t += "\n";
  if (different.empty()) {
    t += "identical: " + joined(fine) + " are exactly what regrid2x makes of " + joined(r.coarse) + "\n";
  } else {
    t += "DIFFERENT: " + different + " not what regrid2x makes of " + joined(r.coarse) + "\n";
  }
  return t;
}

std::string json_text(const Report& r) {
  using json = nlohmann::ordered_json;
  const auto extremes = [](const Extremes& e) {
    return json{{"min", e.min}, {"max", e.max}, {"mean", e.mean}};
  };
  json fields = json::object();
  for (std::size_t n = 0; n < field_names.size(); ++n) {
    const FieldFigures& f = r.figures.fields[n];
    fields[field_names[n]] = json{{"coarse", extremes(f.coarse)},
                                  {"fine", extremes(f.fine)},
                                  {"mean_drift", f.mean_drift},
                                  {"round_trip", f.round_trip},
                                  {"seam", {{"coarse", f.seam_coarse}, {"fine", f.seam_fine}}}};
  }
  json files = json::object();
  for (const FileVerdict& f : r.files) {
    json verdict = {{"identical", !f.difference}};
    if (f.difference) {
      verdict["line"] = f.difference->line;
      verdict["expected"] = f.difference->expected;
      verdict["found"] = f.difference->found;
    }
    files[f.name] = verdict;
  }
  const Figures& g = r.figures;
  const json report = {
      {"state", r.state},
      {"fields", fields},
      {"walls",
       {{"coarse", {{"bottom", g.walls_coarse.bottom}, {"top", g.walls_coarse.top}}},
        {"fine", {{"bottom", g.walls_fine.bottom}, {"top", g.walls_fine.top}}}}},
      {"divergence",
       {{"coarse", {{"max", g.divergence_coarse.max}, {"rms", g.divergence_coarse.rms}}},
        {"fine", {{"max", g.divergence_fine.max}, {"rms", g.divergence_fine.rms}}}}},
      {"identical", r.identical()},
      {"files", files}};
  // Invalid UTF-8 in a line found in a file is shown, not refused.
  return report.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace regrid2x::check
