/*
 * Spells the schema's names by fixed rules of suffix and prefix, each from its arguments alone, so
 * equal arguments always give the same name.
 */
#include "netcdf/schema.h"

namespace regrid2x {
namespace {

// The fine grid's names carry the suffix of the system's fine arrays.
std::string on_grid(const std::string& name, bool fine) { return fine ? name + "2" : name; }

}  // namespace

// Only U has its own x points; W shares X. The grid's suffix comes last: U on the fine grid gives
// X_U2.
std::string x_dimension(Staggering s, bool fine) { return on_grid(s == Staggering::U ? "X_U" : "X", fine); }
std::string z_dimension(Staggering s, bool fine) { return on_grid(s == Staggering::W ? "Z_W" : "Z", fine); }

std::string bounds_variable(const std::string& axis) { return axis + "_bnds"; }

std::string field_variable(StateField f, bool fine) { return on_grid(name_of(f), fine); }

std::string round_trip_variable(const std::string& field) { return field + "_round_trip"; }
std::string a_variable(const std::string& field) { return field + "_A"; }
std::string b_variable(const std::string& field) { return field + "_B"; }
std::string a_minus_b_variable(const std::string& field) { return field + "_A_minus_B"; }

// The std::string comes first because adding a char to a bare literal would move its pointer, not
// append.
std::string file_role(bool fine, char letter) { return std::string(fine ? "fine_" : "coarse_") + letter; }
// The braces list three characters: '1' and 'A' give 1_A.
std::string diff_file_role(char state, char letter) { return std::string{state, '_', letter}; }
std::string role_file(const std::string& role) { return role + "_file"; }
std::string role_sha256(const std::string& role) { return role + "_sha256"; }

}  // namespace regrid2x
