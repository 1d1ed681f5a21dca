/*
 * Turns the finished result of a check into text, either an aligned table or one JSON object, and
 * computes no figure itself. Both forms read the same Report and share the notes, and both take a
 * file as identical when its verdict carries no difference. The table passes numbers through one
 * fixed-width formatter and quoted text through an escaper that keeps valid UTF-8 and spells out
 * other bytes. The JSON form hands raw values to the library, which does its own escaping. Nothing
 * is kept between calls, so the functions can be called in any order.
 */
#include "check/report.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace regrid2x::check {
namespace {

// Five significant digits, right-aligned in a column of 12; a NaN has no
// sign.
std::string cell(double v) {
  char text[32];
  // The widest finite value, such as -1.2346e+100, takes exactly twelve characters, so a column
  // never overflows. Taking fabs clears a NaN's sign bit, which printf may otherwise show as -nan.
  std::snprintf(text, sizeof text, "%12.5g", std::isnan(v) ? std::fabs(v) : v);
  return text;
}

// The length of the valid UTF-8 sequence at s[i] of a byte 0x80 or above,
// or 0 when the byte starts none (RFC 3629: no overlong forms, no
// surrogates, nothing beyond U+10FFFF).
std::size_t utf8_sequence(const std::string& s, std::size_t i) {
  // Reading past the end gives 0, which lies below every continuation range, so a sequence cut off
  // by the end of the string is rejected without a separate length check.
  const auto byte = [&](std::size_t j) { return j < s.size() ? static_cast<unsigned char>(s[j]) : 0u; };
  const unsigned b = byte(i);
  std::size_t n;
  // Only the second byte's range depends on the first. ED A0 80 would encode the surrogate U+D800,
  // and it fails because A0 is above the 9F set for ED.
  unsigned lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (std::size_t j = 2; j < n; ++j) {
    if (byte(i + j) < 0x80 || byte(i + j) > 0xBF) return 0;
  }
  return n;
}

// A line as the table shows it: in double quotes, escaped as JSON escapes
// a string, and every byte that is no part of valid UTF-8 as \xHH, so that
// what a file holds is shown whatever it holds.
std::string shown(const std::string& s) {
  std::string t = "\"";
  for (std::size_t i = 0; i < s.size();) {
    // The cast matters where char is signed: a byte of 0x80 or above would be negative there and
    // would land in the control-character branch.
    const auto c = static_cast<unsigned char>(s[i]);
    char escape[8];
    if (c >= 0x80) {
      const std::size_t n = utf8_sequence(s, i);
      if (n > 0) {
        t.append(s, i, n);
        i += n;
        // i has already moved past the whole sequence, so the increment at the loop's end must be
        // skipped.
        continue;
      }
      // Only this one byte is escaped and the scan resumes at the next, so E2 82 41 comes out as
      // \xE2\x82A. A backslash in the input is doubled, which keeps a literal \xE2 distinct from
      // an escaped byte.
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      t += escape;
    } else if (c == '"' || c == '\\') {
      t += '\\';
      t += static_cast<char>(c);
    } else if (c < 0x20) {
      switch (c) {
        case '\b':
          t += "\\b";
          break;
        case '\f':
          t += "\\f";
          break;
        case '\n':
          t += "\\n";
          break;
        case '\r':
          t += "\\r";
          break;
        case '\t':
          t += "\\t";
          break;
        default:
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          t += escape;
      }
    } else {
      t += static_cast<char>(c);
    }
    ++i;
  }
  return t + "\"";
}

// Pads to ten columns on the right. An empty name gives ten blanks, which indents the expected and
// found lines under their file.
std::string label(const std::string& name) {
  char text[32];
  std::snprintf(text, sizeof text, "%-10s", name.c_str());
  return text;
}

std::string joined(const std::array<std::string, 3>& names) { return names[0] + " " + names[1] + " " + names[2]; }

}  // namespace

std::vector<std::string> notes(const Report& r) {
  std::vector<std::string> n;
  for (const FileVerdict& f : r.files) {
    if (f.largest_texts == 0) continue;
    // 3 means both signs were seen and 1 the positive alone; the remaining nonzero case is the
    // negative alone.
    const char* text = f.largest_texts == 3 ? "±1.7977+308" : f.largest_texts == 1 ? "1.7977+308" : "-1.7977+308";
    n.push_back(f.name + " holds " + text + ", beyond the largest double; a reader of the simulation may refuse it");
  }
  return n;
}

bool Report::identical() const {
  for (const FileVerdict& f : files) {
    if (f.difference) return false;
  }
  return true;
}

// json_text pairs these names with the digests by index, so a change of order here must be matched
// in sha256.
std::array<std::string, 6> Report::file_names() const {
  return {coarse[0], coarse[1], coarse[2], files[0].name, files[1].name, files[2].name};
}

std::string table_text(const Report& r) {
  const std::array<std::string, 3> fine = {r.files[0].name, r.files[1].name, r.files[2].name};
  std::string t = "regrid2x-check: state " + shown(r.state) + ", " + joined(r.coarse) + " regridded against " +
                  joined(fine) + "\n\n";
  // Each heading is padded to the twelve characters of a cell, after the ten of the label; a
  // changed cell width needs these strings changed too.
  t += label("field") + "  min coarse    min fine  max coarse    max fine mean coarse   mean fine\n";
  for (const StateField field : state_fields) {
    const FieldFigures& f = r.figures[field];
    t += label(name_of(field)) + cell(f.coarse.min) + cell(f.fine.min) + cell(f.coarse.max) + cell(f.fine.max) +
         cell(f.coarse.mean) + cell(f.fine.mean) + "\n";
  }
  t += "\n";
  t += label("field") + "  mean drift  round trip seam coarse   seam fine\n";
  for (const StateField field : state_fields) {
    const FieldFigures& f = r.figures[field];
    t += label(name_of(field)) + cell(f.mean_drift) + cell(f.round_trip) + cell(f.seam_coarse) + cell(f.seam_fine) +
         "\n";
  }
  t += "\n";
  t += label("grid") + " |W| z = 0   |W| z = 1     max |D|       rms D\n";
  t += label("coarse") + cell(r.figures.walls_coarse.bottom) + cell(r.figures.walls_coarse.top) +
       cell(r.figures.divergence_coarse.max) + cell(r.figures.divergence_coarse.rms) + "\n";
  t += label("fine") + cell(r.figures.walls_fine.bottom) + cell(r.figures.walls_fine.top) +
       cell(r.figures.divergence_fine.max) + cell(r.figures.divergence_fine.rms) + "\n\n";
  for (const FileVerdict& f : r.files) {
    if (!f.difference) {
      t += label(f.name) + "identical to a fresh regrid\n";
      continue;
    }
    t += label(f.name) + "differs from line " + std::to_string(f.difference->line) + "\n";
    // An empty text stands for a side that has no line here, so it is named in words instead of
    // being shown as a pair of quotes.
    t += label("") + "  expected " +
         (f.difference->expected.empty() ? std::string("the end of the file") : shown(f.difference->expected)) + "\n";
    t += label("") + "  found    " +
         (f.difference->found.empty() ? std::string("the end of the file") : shown(f.difference->found)) + "\n";
  }
  for (const std::string& note : notes(r)) t += "note: " + note + "\n";
  t += "\n";
  return t + verdict(r) + "\n";
}

// One pass collects all fine names and, separately, those that differ. With F, U and W where only
// U and W differ, the line starts "DIFFERENT: U W not what".
std::string verdict(const Report& r) {
  std::string fine, different;
  for (const FileVerdict& f : r.files) {
    fine += (fine.empty() ? "" : " ") + f.name;
    if (f.difference) different += (different.empty() ? "" : " ") + f.name;
  }
  if (different.empty()) return "identical: " + fine + " are exactly what regrid2x makes of " + joined(r.coarse);
  return "DIFFERENT: " + different + " not what regrid2x makes of " + joined(r.coarse);
}

std::string json_text(const Report& r) {
  using json = nlohmann::ordered_json;
  // Braces around key and value pairs make a JSON object. The ordered type keeps keys in insertion
  // order, so the order of the statements below is the order in the output.
  const auto extremes = [](const Extremes& e) { return json{{"min", e.min}, {"max", e.max}, {"mean", e.mean}}; };
  json fields = json::object();
  for (const StateField field : state_fields) {
    const FieldFigures& f = r.figures[field];
    fields[name_of(field)] = json{{"coarse", extremes(f.coarse)},
                                  {"fine", extremes(f.fine)},
                                  {"mean_drift", f.mean_drift},
                                  {"round_trip", f.round_trip},
                                  {"seam", {{"coarse", f.seam_coarse}, {"fine", f.seam_fine}}}};
  }
  json files = json::object();
  for (const FileVerdict& f : r.files) {
    // The double braces are needed: a single pair would build the array ["identical", true]
    // instead of an object.
    json verdict = {{"identical", !f.difference}};
    if (f.difference) {
      // These three keys exist only for a file that differs, so a consumer has to test "identical"
      // first. The lines go in unescaped, and an empty one stays an empty string.
      verdict["line"] = f.difference->line;
      verdict["expected"] = f.difference->expected;
      verdict["found"] = f.difference->found;
    }
    files[f.name] = verdict;
  }
  const Figures& g = r.figures;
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
                 {"notes", notes(r)}};
  // The first digest decides for all six, so a caller fills the whole array or leaves it empty.
  if (!r.sha256[0].empty()) {
    json sha256 = json::object();
    const auto names = r.file_names();
    for (std::size_t n = 0; n < names.size(); ++n) sha256[names[n]] = r.sha256[n];
    report["sha256"] = sha256;
  }
  // Invalid UTF-8 in a line found in a file is shown, not refused.
  return report.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace regrid2x::check
