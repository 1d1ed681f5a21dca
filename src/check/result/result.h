// The result of a check, which the table, the JSON object, the picture and
// the NetCDF copy each render: the state, one record per file, the values
// of both states, the figures and the notes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "check/result/figures.h"
#include "check/result/finestate.h"
#include "check/result/firstdifference.h"
#include "fields/fields.h"
#include "fields/statefiles.h"
#include "io/text/comparefine.h"

namespace regrid2x::check {

// The fine writer's texts beyond the largest double that a fine file holds,
// each taken as the largest double of its sign.
struct LargestTexts {
  bool positive = false;  // 1.7977+308
  bool negative = false;  // -1.7977+308
  bool any() const { return positive || negative; }
};

// What a fine file is beside a fresh regrid: the first fault in its byte
// order decides.
enum class FineFault {
  None,          // identical to a fresh regrid
  Differs,       // from a line
  Missing,       // never created
  Unreadable,    // the system refuses it
  CutShort,      // it holds the regrid's text up to where it ends
  Longer,        // it holds the whole text and more
  NotAFineFile,  // the reader refuses it at a line
};

struct FineVerdict {
  FineFault fault = FineFault::None;
  // The first line that differs from the regrid's text (Differs,
  // NotAFineFile, Longer: the line after the text, CutShort: the line the
  // file ends in or before).
  std::optional<LineDifference> difference;
  std::string reason;     // Unreadable: the system's; NotAFineFile: the reader's
  std::size_t lines = 0;  // the lines of the regrid's text
  std::size_t extra = 0;  // Longer: the bytes after the text
  LargestTexts largest_texts;
  // Differs: the first point, from the first line that differs on, whose
  // value is not the fresh regrid's; none when only the text differs.
  std::optional<ValueDifference> first_value;

  // Every record read: the file's fields hold all that it says.
  bool read_whole() const {
    return fault == FineFault::None || fault == FineFault::Differs || fault == FineFault::Longer;
  }
};

// One of the six files of a state.
struct FileRecord {
  bool fine;              // a fine file (…hr), or a coarse one
  const StateFile* file;  // which of F, U and W
  std::string name;       // as the folder lists it
  std::string sha256;     // 64 hex digits; empty when not asked for
  FineVerdict verdict;    // a fine file's; a coarse file has none
  // "coarse_f", "fine_w": the file's role in a key.
  std::string role() const;
};

struct CheckResult {
  std::array<std::int32_t, 3> digits{};
  std::string state;  // the three digit characters of the names, trailing blanks dropped
  // The coarse files F, U, W, then the fine files F, U, W.
  std::array<FileRecord, 2 * state_files.size()> files;
  const Fields& coarse;              // the coarse fields as read, and the coordinates of both grids
  const FineState& fine;             // the fine fields as the fine files hold them
  const FieldArray& coarse_w_extra;  // the coarse W file's value after W on each line, at W's extents
  Figures figures;
  // What the reader should know beyond the figures and the verdict, one
  // sentence each.
  std::vector<std::string> notes;
  // The grid of the coarse files; the fine files are on its double.
  GridCells grid = GridCells::regrid2x_coarse();
  bool on_regrid2x_grid() const { return grid == GridCells::regrid2x_coarse(); }

  std::span<const FileRecord> coarse_files() const { return {files.data(), state_files.size()}; }
  std::span<const FileRecord> fine_files() const { return {files.data() + state_files.size(), state_files.size()}; }
  // The coarse or fine record of a state file.
  const FileRecord& record(const StateFile& file, bool of_fine) const;
  bool identical() const;
  // Every fine file read whole.
  bool read_whole() const;
};

// A fine file's verdict in words: "identical to a fresh regrid", "differs
// from line 17", "cut short: it ends inside line 9 of the 262144 lines of
// a fresh regrid".
std::string verdict_text(const FineVerdict& v);

// The verdict's word for a script: identical, differs, missing,
// unreadable, cut_short, longer, not_a_fine_file.
const char* verdict_word(FineFault f);

// The verdict in one line: "identical: F U W are exactly what regrid2x
// makes of ..." or "DIFFERENT: ... not what regrid2x makes of ...".
std::string verdict_line(const CheckResult& result);

}  // namespace regrid2x::check
