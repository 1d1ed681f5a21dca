// The figures of a check: what the regrid did to each field, on the coarse
// grid (from the coarse files) and the fine grid (from the fine files).
#pragma once

#include <array>

#include "check/result/finestate.h"
#include "fields/fields.h"
#include "fields/statefiles.h"

namespace regrid2x::check {

struct Extremes {
  double min, max;
  // The domain average over one period: every point weighs 1, except that
  // U's last column (x = 4, the copy of x = 0) is left out and W's wall rows
  // weigh 1/2.
  double mean;
};

struct FieldFigures {
  Extremes coarse, fine;
  // (fine mean - coarse mean) / max(|coarse mean|, coarse max - coarse min);
  // 0 when both are 0.
  double mean_drift;
  // The fine values averaged back onto the coarse points: the largest
  // |averaged - coarse|, over coarse max - coarse min (0 for a constant field).
  double round_trip;
  // The largest jump across the periodic boundary over the largest jump
  // between neighbouring columns inside the domain (0 when both are 0).
  double seam_coarse, seam_fine;
  // Averaged minus coarse at every coarse point the files hold.
  FieldArray round_trip_difference;
  // The fine file of the field was read whole; when not, every figure that
  // uses its fine values (fine, mean_drift, round_trip, seam_fine) means
  // nothing.
  bool fine_read_whole = true;
};

struct Walls {
  double bottom, top;      // the largest |W| on z = 0 and on z = 1
  bool read_whole = true;  // W's file was read whole
};

// D = (U(i,k) - U(i-1,k) + W(i,k) - W(i,k-1)) / h over the interior cells.
struct Divergence {
  double max;  // of |D|
  double rms;
  bool read_whole = true;  // U's and W's files were read whole
  FieldArray field;        // D at each interior cell's centre, at TEMP's extents
};

struct Figures {
  std::array<FieldFigures, 6> fields;  // in the order of StateField
  const FieldFigures& operator[](StateField field) const { return fields[static_cast<std::size_t>(field)]; }
  Walls walls_coarse, walls_fine;
  Divergence divergence_coarse, divergence_fine;
  // The fine divergence of the fresh regrid's own velocities, before their
  // five-digit text rounds them (its field is not kept): what the text adds
  // is divergence_fine beside it.
  Divergence divergence_fine_before_text;
};

// From the coarse fields (the interiors as read; the fine arrays the fresh
// regrid) and the fine state, whose files F, U and W were read whole or not.
Figures compute_figures(const Fields& coarse, const FineState& fine, const std::array<bool, 3>& fine_read_whole);

}  // namespace regrid2x::check
