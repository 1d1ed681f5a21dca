// The names of the NetCDF copy of a state: its dimensions, coordinate and
// bounds variables, and field variables, and those of a file of several
// states.  The check's copy and the export write them and restart's reader
// finds a state by them, so all take them from here.
#pragma once

#include <string>

#include "fields/statefiles.h"

namespace regrid2x {

// The dimension, and coordinate variable, of a staggering's points along x
// (X of the cell centres, X_U of the u-points) or z (Z, Z_W of the
// w-points); on the fine grid with the suffix 2 (X2, Z_W2).
std::string x_dimension(Staggering staggering, bool fine);
std::string z_dimension(Staggering staggering, bool fine);

// The variable of an axis's cell bounds (X_bnds), on the axis and the
// dimension of two bounds, bnds.
std::string bounds_variable(const std::string& axis);
inline constexpr const char* bounds_dimension = "bnds";

// A field's variable: TEMP, or TEMP2 on the fine grid.
std::string field_variable(StateField field, bool fine);
// The coarse W file's value after W.
inline constexpr const char* w_extra_variable = "W_EXTRA";

// In a file of several states: their dimension and its coordinate variable,
// the digits N1 N2 N3 as one number (1 0 3: 103), and the three characters
// that the digits give the names ("1 3").
inline constexpr const char* states_dimension = "state";
inline constexpr const char* state_names_variable = "state_name";

}  // namespace regrid2x
