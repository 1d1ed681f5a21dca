/*
 * Finds the array of a run that belongs to a field, or to a staggering and direction, on the
 * coarse or the fine grid. Fields go through a table of member pointers, coordinates through plain
 * choices.
 */
#include "fields/statefiles.h"

#include <array>
#include <utility>

namespace regrid2x {
namespace {

// Each field's coarse and fine array among a run's, in the order of
// StateField.
constexpr std::array<std::pair<FieldArray Fields::*, FieldArray Fields::*>, state_fields.size()> arrays = {{
    {&Fields::TEMP, &Fields::TEMP2},
    {&Fields::ALPHA, &Fields::ALPHA2},
    {&Fields::PRESS, &Fields::PRESS2},
    {&Fields::MU, &Fields::MU2},
    {&Fields::U, &Fields::U2},
    {&Fields::W, &Fields::W2},
}};

// The enumerator's value is the index, unchecked. A field added to state_fields without its row in
// the table would still compile, and give null member pointers.
constexpr const auto& arrays_of(StateField f) { return arrays[static_cast<std::size_t>(f)]; }

}  // namespace

// Only u-points are staggered along x; W and the cell centres share the same x.
const CoordArray& x_coordinates(const Fields& a, Staggering s, bool fine) {
  if (s == Staggering::U) return fine ? a.X_U2 : a.X_U;
  return fine ? a.X2 : a.X;
}

// Along z it is only the w-points that differ.
const CoordArray& z_coordinates(const Fields& a, Staggering s, bool fine) {
  if (s == Staggering::W) return fine ? a.Z_W2 : a.Z_W;
  return fine ? a.Z2 : a.Z;
}

// The cast to const picks the overload above; without it this would call itself without end.
// Dropping const again is sound because a came in as non-const.
CoordArray& x_coordinates(Fields& a, Staggering s, bool fine) {
  return const_cast<CoordArray&>(x_coordinates(static_cast<const Fields&>(a), s, fine));
}

CoordArray& z_coordinates(Fields& a, Staggering s, bool fine) {
  return const_cast<CoordArray&>(z_coordinates(static_cast<const Fields&>(a), s, fine));
}

FieldArray& coarse_field(Fields& a, StateField f) { return a.*arrays_of(f).first; }
const FieldArray& coarse_field(const Fields& a, StateField f) { return a.*arrays_of(f).first; }
FieldArray& fine_field(Fields& a, StateField f) { return a.*arrays_of(f).second; }
const FieldArray& fine_field(const Fields& a, StateField f) { return a.*arrays_of(f).second; }

}  // namespace regrid2x
