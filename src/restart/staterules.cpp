#include "restart/staterules.h"

#include <netcdf.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/stateid.h"
#include "fields/statefiles.h"
#include "grid/makegrids.h"
#include "netcdf/schema.h"
#include "report/failure.h"
#include "restart/statuses.h"

namespace regrid2x::restart {
namespace {

// The shortest text that reads back as v.
std::string shortest(double v) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// The shape of a variable that holds values: double or float, and
// unpacked, so that its stored numbers are its values.
VariableShape values_shape(const StateVariables& f, const std::string& name) {
  VariableShape s = f.shape(name);
  std::string unpack = "write it unpacked, as double or float (in xarray: ds['";
  unpack += name;
  unpack += "'].encoding = {} before to_netcdf; with NCO: ncpdq -U)";
  if (s.packed_by) f.refuse("the variable " + name + " is packed (it has " + *s.packed_by + "): " + unpack);
  if (s.stored != StoredAs::double_values && s.stored != StoredAs::float_values)
    f.refuse("the variable " + name + " is neither double nor float: " + unpack);
  return s;
}

// The states' coordinate: integers along the dimension of the states,
// or a scalar, where one state was selected from a file of several.
// Its length (none for a scalar).
std::optional<std::size_t> states_length(const StateVariables& f) {
  const VariableShape s = f.shape(states_dimension);
  const std::string what = std::string("the variable ") + states_dimension;
  const bool along = s.names.size() == 1 && s.names[0] == states_dimension;
  if ((!s.names.empty() && !along) || s.stored != StoredAs::integers)
    f.refuse(what + " is not the states' digits: integers along the dimension " + states_dimension + ", or one");
  if (!along) return std::nullopt;
  return s.lengths[0];
}

std::string dims_text(const std::vector<std::string>& names) {
  std::string t = "(";
  for (std::size_t n = 0; n < names.size(); ++n) t += (n > 0 ? ", " : "") + names[n];
  return t + ")";
}

// A coordinate variable, where the file has one: the grid's own
// coordinates at the held indices first..last, bit for bit once a float is
// widened.  Another order, another spacing, a roll or a shift would put
// every value at another point.
void check_coordinate(const StateVariables& f, const std::string& name, int first, int last, const CoordArray& grid) {
  if (!f.has(name)) return;  // a dimension by name alone
  const VariableShape s = values_shape(f, name);
  const auto count = static_cast<std::size_t>(last - first) + 1;
  if (s.names != std::vector<std::string>{name}) {
    f.refuse("the variable " + name + " is on " + dims_text(s.names) + ", not on (" + name + ")");
  }
  if (s.lengths[0] != count) {
    f.refuse("the variable " + name + " has " + std::to_string(s.lengths[0]) + " values, not " + std::to_string(count));
  }
  const std::vector<double> v = f.values(name, std::nullopt, count);
  for (std::size_t n = 0; n < count; ++n) {
    const double own = grid(first + static_cast<int>(n));
    if (std::bit_cast<std::uint64_t>(v[n]) != std::bit_cast<std::uint64_t>(own)) {
      f.refuse("the coordinate " + name + "[" + std::to_string(n) + "] is " + shortest(v[n]) + ", not the grid's " +
               shortest(own) + ": the values would lie at other points");
    }
  }
}

// A field variable on the points p, z and x found by name in either order.
// The field of the points p in the variable name into `into`; in a file
// of several states, that of the state with the index given, which lies
// along the states first.
void read_field(const StateVariables& f, const std::string& name, const HeldPoints& p, bool fine, const Fields& a,
                FieldArray& into, std::optional<std::size_t> state) {
  if (!f.has(name)) f.refuse("the variable " + name + " is missing");
  const VariableShape s = values_shape(f, name);
  const std::string z = z_dimension(p.staggering, fine), x = x_dimension(p.staggering, fine);
  const auto nz = static_cast<std::size_t>(p.k_last() - p.k_first()) + 1;
  const auto nx = static_cast<std::size_t>(p.i_last() - p.i_first()) + 1;
  std::vector<std::string> plane = s.names;
  std::vector<std::size_t> lengths = s.lengths;
  const std::string along = state ? std::string(states_dimension) + ", " : "";
  if (state) {
    if (plane.empty() || plane.front() != states_dimension) {
      f.refuse("the variable " + name + " is on " + dims_text(s.names) + ", not on (" + along + z + ", " + x + ")");
    }
    plane.erase(plane.begin());
    lengths.erase(lengths.begin());
  }
  const bool z_first = plane == std::vector<std::string>{z, x};
  if (!z_first && plane != std::vector<std::string>{x, z}) {
    f.refuse("the variable " + name + " is on " + dims_text(s.names) + ", not on (" + along + z + ", " + x + ")");
  }
  if (lengths[z_first ? 0 : 1] != nz || lengths[z_first ? 1 : 0] != nx) {
    f.refuse("the variable " + name + " has " + std::to_string(lengths[0]) + " x " + std::to_string(lengths[1]) +
             " values, not " + std::to_string(z_first ? nz : nx) + " x " + std::to_string(z_first ? nx : nz));
  }
  const std::vector<double> v = f.values(name, state, nz * nx);
  const MissingMarks missing = f.missing(name);
  // The first missing point in the order of the lines (k outer, i inner),
  // found by one search of the values for each value that marks one.
  struct Found {
    std::size_t line;  // of the point, in the file's order of lines
    double marker;
    bool default_fill;
  };
  std::optional<Found> first;
  const auto line_of = [&](std::size_t n) { return z_first ? n : (n % nz) * nx + n / nz; };
  const auto search = [&](double marker, bool default_fill) {
    for (auto at = std::find(v.begin(), v.end(), marker); at != v.end(); at = std::find(at + 1, v.end(), marker)) {
      const std::size_t line = line_of(static_cast<std::size_t>(at - v.begin()));
      if (!first || line < first->line) first = Found{line, marker, default_fill};
      if (z_first) break;  // the first found is the first line
    }
  };
  for (const double m : missing.values) search(m, false);
  if (missing.default_fill) search(s.stored == StoredAs::float_values ? double{NC_FILL_FLOAT} : NC_FILL_DOUBLE, true);
  if (first) {
    const int i = p.i_first() + static_cast<int>(first->line % nx),
              k = p.k_first() + static_cast<int>(first->line / nx);
    const std::string point = " at (i, k) = (" + std::to_string(i) + ", " + std::to_string(k) +
                              "), x = " + shortest(x_coordinates(a, p.staggering, fine)(i)) +
                              ", z = " + shortest(z_coordinates(a, p.staggering, fine)(k));
    if (first->default_fill) {
      f.refuse("the variable " + name + " has the default fill value " + shortest(first->marker) +
               ", a point never written," + point);
    }
    f.refuse("the variable " + name + " has the missing value " + shortest(first->marker) + point);
  }
  for (int k = p.k_first(); k <= p.k_last(); ++k) {
    for (int i = p.i_first(); i <= p.i_last(); ++i) {
      const auto zi = static_cast<std::size_t>(k - p.k_first()), xi = static_cast<std::size_t>(i - p.i_first());
      into(i, k) = z_first ? v[zi * nx + xi] : v[xi * nz + zi];
    }
  }
}

// "103 ('1 3')": a state by its number, as --state takes it, and by its
// names' characters.
std::string state_text(int number) {
  if (number < 0 || number > 999) return std::to_string(number);
  return std::to_string(number) + " ('" + StateId::of_number(number).three_characters() + "')";
}

std::string states_text(const std::vector<int>& numbers) {
  std::string listed;
  for (const int n : numbers) listed += (listed.empty() ? "" : ", ") + state_text(n);
  return listed;
}

// The places along the states that hold the state numbered so.
std::vector<std::size_t> places_of(const std::vector<int>& numbers, int number) {
  std::vector<std::size_t> at;
  for (std::size_t n = 0; n < numbers.size(); ++n) {
    if (numbers[n] == number) at.push_back(n);
  }
  return at;
}

// The index of the state asked in a file of several (none for a file of
// one).  A command line that does not fit the file is a usage error: a
// state that is not there, none asked of a file of several, one asked of a
// file of one, or digits that name one held state by their number and
// another by the reading of names' characters that --state once had.  A
// file of no state, or one that holds the state asked at several places,
// cannot be used.
std::optional<std::size_t> state_index(const StateVariables& f, const std::string& path,
                                       const std::optional<StateAsked>& asked) {
  if (!f.has(states_dimension)) {
    if (asked) throw usage_failure("--state is for a file of several states, and " + path + " holds one");
    return std::nullopt;
  }
  const std::optional<std::size_t> length = states_length(f);
  const std::vector<int> numbers = f.integers(states_dimension, length.value_or(1));
  if (!length) {
    // One state, selected from a file of several: its fields have no
    // dimension state.
    if (asked && asked->number != numbers[0]) {
      throw usage_failure(path + " holds the one state " + state_text(numbers[0]) + ", not " +
                          state_text(asked->number));
    }
    return std::nullopt;
  }
  if (numbers.empty()) {
    throw NotDone{path + ": the dimension " + states_dimension + " has no record: the file holds no state"};
  }
  const std::string listed = states_text(numbers);
  if (!asked) {
    if (numbers.size() == 1)
      throw usage_failure(path + " holds one state along the dimension " + states_dimension + ": give --state " +
                          listed);
    throw usage_failure(path + " holds " + std::to_string(numbers.size()) + " states: give --state with one of " +
                        listed);
  }
  const std::vector<std::size_t> at = places_of(numbers, asked->number);
  const bool former_held = asked->former && !places_of(numbers, *asked->former).empty();
  if (!at.empty() && former_held) {
    throw usage_failure("--state " + asked->text + " is the state " + state_text(asked->number) + ", and " + path +
                        " also holds " + state_text(*asked->former) + ", which --state " + asked->text +
                        " named before: give " + std::string(3 - asked->text.size(), '0') + asked->text +
                        " for the one or '" + asked->text + std::string(3 - asked->text.size(), ' ') +
                        "' for the other");
  }
  if (at.empty()) {
    std::string why = path + " holds no state " + state_text(asked->number) + ": its states are " + listed;
    if (former_held)
      why += " (--state " + asked->text + " is the number of the digits now, no longer the names' first characters)";
    throw usage_failure(why);
  }
  if (at.size() > 1) {
    std::string places;
    for (const std::size_t n : at) places += (places.empty() ? "" : ", ") + std::to_string(n);
    throw NotDone{path + " holds the state " + state_text(asked->number) + " " + std::to_string(at.size()) +
                  " times, at the indices " + places + " along " + states_dimension +
                  " (as isel takes them): select one of them"};
  }
  return at.front();
}

// The grid of the state's files that the source's dimensions give: the
// lengths of x and z on the cell centres (X and Z, or X2 and Z2 for a fine
// state), as TEMP lies on them; regrid2x's own grid of the names where
// TEMP lies on no such pair, whose refusal the field's own reading then
// gives.  Lengths that are no grid of the family are refused.
GridCells grid_of_dimensions(const StateVariables& f, bool fine) {
  const GridCells own = GridCells::regrid2x_of(fine);
  const std::string temp = field_variable(StateField::TEMP, fine);
  if (!f.has(temp)) return own;
  const VariableShape s = f.shape(temp);
  const std::string x = x_dimension(Staggering::Centre, fine), z = z_dimension(Staggering::Centre, fine);
  std::optional<std::size_t> nx, nz;
  for (std::size_t n = 0; n < s.names.size(); ++n) {
    if (s.names[n] == x) nx = s.lengths[n];
    if (s.names[n] == z) nz = s.lengths[n];
  }
  if (!nx || !nz) return own;
  // Lengths beyond the top of the family are no member, whatever int
  // they would make.
  const std::size_t beyond = std::size_t{4} * GridCells::most_z + 1;
  const GridCells grid{static_cast<int>(std::min(*nx, beyond)), static_cast<int>(std::min(*nz, beyond))};
  if (!grid.is_member()) {
    f.refuse("the dimensions " + x + " = " + std::to_string(*nx) + " and " + z + " = " + std::to_string(*nz) + " of " +
             temp + " are no grid of the family: " + x + " = 4 " + z + ", " + z +
             " a power of two from 4 to 2048 (512 and 128)");
  }
  return grid;
}

// The state of the open file f, named path in what is said of it.
void read_state_of(const StateVariables& f, bool fine, const std::optional<double>& w_extra_value,
                   const std::optional<StateAsked>& state, const std::optional<GridCells>& only, Fields& a,
                   FieldArray& w_extra) {
  const std::string& path = f.name();
  const std::optional<std::size_t> index = state_index(f, path, state);
  // The arrays of the grid, and its coordinates, which the file's must be.
  const GridCells cells = only ? *only : grid_of_dimensions(f, fine);
  if (!only) allocfields(a, fine ? cells.halved() : cells, fine);
  makegrids(a.X, a.Z, a.X_U, a.Z_W, a.X2, a.Z2, a.X_U2, a.Z_W2);
  for (const StateFile& file : state_files) {
    const HeldPoints p = file.points(cells);
    check_coordinate(f, x_dimension(p.staggering, fine), p.i_first(), p.i_last(), x_coordinates(a, p.staggering, fine));
    check_coordinate(f, z_dimension(p.staggering, fine), p.k_first(), p.k_last(), z_coordinates(a, p.staggering, fine));
  }
  for (const StateField field : state_fields) {
    const StateFile& file = file_of(field);
    const HeldPoints p = file.points(cells);
    FieldArray& into = fine ? fine_field(a, field) : coarse_field(a, field);
    read_field(f, field_variable(field, fine), p, fine, a, into, index);
  }
  if (fine) return;
  const HeldPoints w = file_of(StateField::W).points(cells);
  w_extra = FieldArray(a.W.ni(), a.W.nk());
  if (f.has(w_extra_variable)) {
    if (w_extra_value) {
      throw usage_failure(std::string("--w-extra is for a file without ") + w_extra_variable + ", and " + path +
                          " holds " + w_extra_variable);
    }
    read_field(f, w_extra_variable, w, false, a, w_extra, index);
  } else if (!w_extra_value) {
    f.refuse(std::string("the variable ") + w_extra_variable +
             " is missing: give --w-extra VALUE, the value after W on every line of the coarse W file");
  } else {
    for (int k = w.k_first(); k <= w.k_last(); ++k) {
      for (int i = w.i_first(); i <= w.i_last(); ++i) w_extra(i, k) = *w_extra_value;
    }
  }
}

}  // namespace

void read_state(const StateVariables& source, bool fine, const std::optional<double>& w_extra_value,
                const std::optional<StateAsked>& state, Fields& a, FieldArray& w_extra,
                const std::optional<GridCells>& only) {
  try {
    read_state_of(source, fine, w_extra_value, state, only, a, w_extra);
  } catch (const NotDone& unusable) {
    throw failure(input_status, unusable.reason);
  }
}

}  // namespace regrid2x::restart
