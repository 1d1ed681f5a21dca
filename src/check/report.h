// The report of a check: a table for a person, or one JSON object.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "check/figures.h"
#include "check/verify.h"

namespace regrid2x::check {

struct Report {
  std::string state;                  // the three digit characters, trailing blanks dropped
  std::array<std::string, 3> coarse;  // the coarse file names
  Figures figures;
  std::array<FileVerdict, 3> files;
  // The SHA-256 of each whole file, coarse F U W then fine F U W, as 64 hex
  // digits; empty when not asked for.
  std::array<std::string, 6> sha256;
  bool identical() const;
  // The six file names, in the order of sha256.
  std::array<std::string, 6> file_names() const;
};

// What the reader of the report should know beyond the figures and the
// verdict, one sentence each: the fine writer's texts beyond the largest
// double that a file holds.
std::vector<std::string> notes(const Report& r);

// The verdict in one line: "identical: F U W are exactly what regrid2x
// makes of ..." or "DIFFERENT: ... not what regrid2x makes of ...".
std::string verdict(const Report& r);

// Aligned columns, 5 significant digits, one line per field with coarse and
// fine side by side, then the walls, the divergence, each file, and the
// verdict line.
std::string table_text(const Report& r);

// Every figure with 17 significant digits at most (the shortest text that
// reads back as the same double), NaN and infinities as null; the files'
// SHA-256 under "sha256" when they were taken.
std::string json_text(const Report& r);

}  // namespace regrid2x::check
