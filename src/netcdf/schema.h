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
inline constexpr const char* state_long_name = "the state's digits N1 N2 N3 as one number (1 0 3: 103)";
inline constexpr const char* state_name_long_name =
    "the three characters that the digits give the state's file names (0: a blank), trailing blanks dropped";
// A series of the Python package's over several folders: each state's
// folder as given, along the states.
inline constexpr const char* folders_variable = "folder";
inline constexpr const char* folder_long_name = "the folder of the state's files, as given";
// The lengths of the texts along the states: a state's three characters,
// a file's name, a SHA-256's 64 hex digits.
inline constexpr const char* state_name_length_dimension = "name_strlen";
inline constexpr const char* file_name_length_dimension = "file_strlen";
inline constexpr const char* sha256_length_dimension = "sha256_strlen";

// The variables that pair a field with another: the check's round trip of
// a coarse field through the fine grid (TEMP_round_trip), and the diff's
// two states and their difference (TEMP2_A, TEMP2_B, TEMP2_A_minus_B).
std::string round_trip_variable(const std::string& field);
std::string a_variable(const std::string& field);
std::string b_variable(const std::string& field);
std::string a_minus_b_variable(const std::string& field);

// A state file's role among the files that a NetCDF file was made of
// (coarse_f, fine_u), and the names of that file's name and SHA-256, as
// global attributes or as text variables along the states
// (coarse_f_file, coarse_f_sha256).
std::string file_role(bool fine, char letter);
// The diff's roles of its six files: A_f .. B_w.
std::string diff_file_role(char state, char letter);
std::string role_file(const std::string& role);
std::string role_sha256(const std::string& role);

// The attributes the writers give and restart's reader reads.
inline constexpr const char* long_name_attribute = "long_name";
inline constexpr const char* comment_attribute = "comment";
inline constexpr const char* coordinates_attribute = "coordinates";
inline constexpr const char* cell_methods_attribute = "cell_methods";
inline constexpr const char* encoding_attribute = "_Encoding";  // text, as xarray reads a char variable
inline constexpr const char* source_file_attribute = "source_file";
inline constexpr const char* source_file_fine_attribute = "source_file_fine";
inline constexpr const char* source_file_coarse_attribute = "source_file_coarse";
// The file's own: the verdict line of the check or the diff, and the
// diff's states and tolerances.
inline constexpr const char* comparison_attribute = "comparison";
inline constexpr const char* a_file_attribute = "A_file";
inline constexpr const char* a_sha256_attribute = "A_sha256";
inline constexpr const char* b_file_attribute = "B_file";
inline constexpr const char* b_sha256_attribute = "B_sha256";
inline constexpr const char* c_file_attribute = "C_file";
inline constexpr const char* c_sha256_attribute = "C_sha256";
// Across rungs: the grid the states are compared on, how each finer state
// was coarsened to it, and each A - B's observed order of convergence
// with a third state.
inline constexpr const char* compared_on_attribute = "compared_on";
inline constexpr const char* coarsened_attribute = "coarsened";
inline constexpr const char* order_attribute = "order_of_convergence";
inline constexpr const char* abs_tolerance_attribute = "abs_tolerance";
// The signed figures of A - B, on the diff's <VAR>_A_minus_B and in its
// JSON object's fields.
inline constexpr const char* min_a_minus_b_attribute = "min_a_minus_b";
inline constexpr const char* max_a_minus_b_attribute = "max_a_minus_b";
inline constexpr const char* mean_a_minus_b_attribute = "mean_a_minus_b";
inline constexpr const char* rel_tolerance_attribute = "rel_tolerance";
// The conventions' attributes of a value that is not one: a point never
// written or missing, and packing.
inline constexpr const char* fill_value_attribute = "_FillValue";
inline constexpr const char* missing_value_attribute = "missing_value";
inline constexpr const char* scale_factor_attribute = "scale_factor";
inline constexpr const char* add_offset_attribute = "add_offset";

}  // namespace regrid2x
