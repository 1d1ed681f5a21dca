// Layer diff: regrid2x-diff, two states compared into one result and its
// renderings (table, JSON, picture); on the tool's layers and the report,
// output, command and drawing floors.
//
// Two states compared value by value: the result that the table, the JSON
// object and the picture of regrid2x-diff render.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diff/result/rungs.h"
#include "diff/result/state.h"
#include "drawing/scale.h"
#include "fields/fields.h"
#include "fields/statefiles.h"

namespace regrid2x::diff {

// A point of a file and its coordinates (A's x and z).
struct DiffPoint {
  bool any = false;  // none when no point differs
  double value = 0;
  int i = 0, k = 0;
  double x = 0, z = 0;
  double a = 0, b = 0;  // A's and B's values there
};

// The smallest box holding a column's points beyond the tolerances (every
// differing point when there are none): its (i, k), counted as the places
// are, and A's x and z, and how many points it holds beyond them.
struct DiffBox {
  int i_min = 0, i_max = 0, k_min = 0, k_max = 0;
  double x_min = 0, x_max = 0, z_min = 0, z_max = 0;
  std::size_t points = 0;  // none: no box
};

// One column of one file (a field, x or z, W's extra value), A against B.
// NaN against NaN is equal; NaN against a number differs and is left out
// of the maxima and the RMS; an infinity against the same one is equal,
// against anything else a difference of infinite size and relative
// difference 1; -0 against +0 is equal in value but not identical.
struct ColumnDiff {
  std::string name;               // TEMP, or x of f123
  bool grid = false;              // x or z: a difference is a different grid
  std::size_t file = 0;           // F, U or W, in the order of state_files
  std::size_t column = 0;         // in the file's lines
  std::size_t points = 0;         // compared
  std::size_t differing = 0;      // points whose values differ
  std::size_t not_identical = 0;  // points whose bits differ (the differing ones, and -0 against +0, NaNs)
  DiffPoint max_abs, max_rel;     // the largest |A - B| and |A - B| / max(|A|, |B|)
  // The least and the greatest A - B, the double a - b as NumPy computes
  // it, and its mean (the exact sum of those doubles, rounded once, over
  // their count), over the points where both values are finite.
  DiffPoint min_difference, max_difference;
  double mean_difference = 0;
  DiffBox box;                                 // where the points beyond the tolerances lie
  double rms = 0;                              // over the points whose difference is finite
  std::optional<std::size_t> texts_differing;  // fine files laid out as regrid2x writes them
  bool within = true;                          // every point within the tolerances
  bool identical() const { return not_identical == 0 && texts_differing.value_or(0) == 0; }
};

struct Tolerances {
  double abs = 0, rel = 0;
  bool any() const { return abs > 0 || rel > 0; }
};

// A tolerance as given: the shortest text that reads back as it ("1e-05").
std::string tolerance_text(double v);

enum class DiffVerdict { Identical, WithinTolerances, Different };

// One file's texts, A's against B's, by A's name of it.
struct FileTextDiff {
  std::string name;  // u123
  TextComparison text;
};

// A field (or W_EXTRA) of both states as the picture and the NetCDF file
// show it: A, B and A - B at its points, and their scales.
struct FieldPanels {
  std::optional<StateField> field;  // none for W_EXTRA, which is not drawn
  std::string variable;             // its NetCDF variable: TEMP, TEMP2, W_EXTRA
  HeldPoints points{Staggering::Centre, 0, 0};
  std::size_t column = 0;         // its ColumnDiff in columns
  FieldArray a, b, difference;    // on the field's arrays of the grid
  Scale values{0, 0, false};      // A and B together (a velocity's diverging around 0)
  Scale differences{0, 0, true};  // A - B, diverging around 0
};

// A file that was read, by its path, and its SHA-256.
struct FileDigest {
  std::string path, sha256;
};

// A field's observed order of convergence over three successive rungs A,
// B and C: log2(rms(A - B) / rms(B - C)), both on A's grid; none where
// either is 0 or not finite.
struct FieldOrder {
  std::string name;
  double rms_a_b = 0, rms_b_c = 0;
  std::optional<double> order;
};

struct DiffResult {
  std::string a, b;   // the F files' paths, as given
  std::string c;      // with three states, the third's
  bool fine = false;  // under hr names (across rungs: the state on the grid compared on)
  GridCells cells;    // the grid compared on
  // Across rungs (states of other grids, or of one grid under names of two
  // kinds): only the fields' values are compared, on the coarsest grid,
  // the finer states coarsened; no text, no x or z column and no value
  // after W.
  bool across = false;
  std::vector<Coarsening> coarsened;
  std::vector<FieldOrder> orders;      // with three states
  std::vector<GridCells> asked_grids;  // --grid, as given
  Tolerances tolerances;
  std::vector<ColumnDiff> columns;    // each file's x, z, fields, extra value
  std::array<FileTextDiff, 3> texts;  // F, U, W
  DiffVerdict verdict = DiffVerdict::Identical;
  std::vector<std::string> different;  // the names that are not within the tolerances
  std::vector<FileDigest> sha256;      // A's F U W then B's, when taken
  // For a picture or a NetCDF file: the grid's own coordinates of both
  // grids, to put the points on, and each field's panels (W_EXTRA's last,
  // for a coarse state).
  std::unique_ptr<const Fields> grid;
  std::vector<FieldPanels> panels;
};

// Whether the result names its grid: across rungs, or on a grid that is
// not regrid2x's own of the states' names (512 x 128, or 1024 x 256 for the
// hr names).
bool names_grid(const DiffResult& result);

// How the states read were brought to one grid.
struct OnOneGrid {
  bool texts_compared = false;  // two states of one grid under names of one kind
  GridCells grid;
  std::vector<Coarsening> coarsened;
};

// A against B (and with three states each field's order of convergence
// from C).  The verdict goes by the values and the tolerances (the
// simulation reads the values); the states are identical only when their
// texts are too, never across rungs.  With fields_asked (a picture, a
// NetCDF file), the result holds the panels too; with digests, the files'
// SHA-256.
DiffResult compare_states(const std::vector<DiffInput>& inputs, const std::vector<DiffState>& states,
                          const TextsDiffering& texts, const TextComparisons& files, const OnOneGrid& one_grid,
                          const Tolerances& tolerances, bool fields_asked, const StateDigests* digests);

// "identical: ...", "within the tolerances: ...", "equal in value: ..."
// (no tolerance given), "DIFFERENT: ...".  With quoted, a state's name
// that holds a blank is in quotes, as a shell takes it (a title's).
std::string diff_verdict_line(const DiffResult& result, bool quoted = false);

// The states coarsened, "B coarsened from 1024x256 to 512x128, C ..."; none
// for states of one grid.
std::string coarsenings_text(const DiffResult& result);

// What a comparison of two states compares: for fine states their values
// and texts, for coarse ones their values and the bytes after the last
// record, not the spelling of their lines.
std::string what_was_compared(const DiffResult& result);

}  // namespace regrid2x::diff
