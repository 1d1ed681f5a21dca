#include "restart/netcdfstate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/posix.h"
#include "base/stateid.h"
#include "fields/statefiles.h"
#include "grid/makegrids.h"
#include "netcdf/classicextent.h"
#include "netcdf/library.h"
#include "netcdf/schema.h"
#include "output/outcome.h"
#include "report/failure.h"
#include "restart/statuses.h"

namespace regrid2x::restart {
namespace {

const NetcdfLibrary& lib() { return netcdf_library(); }

// The shortest text that reads back as v.
std::string shortest(double v) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// The open file; every failure is raised naming it.
class NetcdfFile {
 public:
  explicit NetcdfFile(const std::string& path) : path_(path) {
    refuse_what_the_library_cannot_read();
    opened(lib().open(path.c_str(), NC_NOWRITE, &id_));
  }
  // A file in memory, named name in what is said of it; memory outlives it.
  NetcdfFile(const std::string& name, std::string& memory) : path_(name) {
    opened(lib().open_mem(name.c_str(), NC_NOWRITE, memory.size(), memory.data(), &id_));
  }
  ~NetcdfFile() { (void)lib().close(id_); }
  NetcdfFile(const NetcdfFile&) = delete;
  NetcdfFile& operator=(const NetcdfFile&) = delete;

  void opened(int status) {
    if (status != NC_NOERR) {
      if (status == NC_ENOMEM) throw failure(resources_status, path_ + ": " + lib().strerror(status));
      throw NotDone{path_ + ": " + lib().strerror(status)};
    }
    int format = 0;
    require_ok(lib().inq_format(id_, &format), "its format");
    netcdf4_ = format == NC_FORMAT_NETCDF4 || format == NC_FORMAT_NETCDF4_CLASSIC;
  }

  [[noreturn]] void refuse(const std::string& what) const { throw NotDone{path_ + ": " + what}; }
  void require_ok(int status, const std::string& what) const {
    if (status == NC_ENOMEM) throw failure(resources_status, path_ + ": " + what + ": " + lib().strerror(status));
    if (status != NC_NOERR) refuse(what + ": " + lib().strerror(status));
  }

  // The variable's id, or -1 when the file has none of that name.
  int variable(const std::string& name) const {
    int var = -1;
    const int status = lib().inq_varid(id_, name.c_str(), &var);
    if (status == NC_ENOTVAR) return -1;
    require_ok(status, "the variable " + name);
    return var;
  }
  int required(const std::string& name) const {
    const int var = variable(name);
    if (var < 0) refuse("the variable " + name + " is missing");
    return var;
  }

  // The names and lengths of a variable's dimensions, and its type, which
  // must be double or float and unpacked: its stored numbers are its values.
  struct Shape {
    std::vector<std::string> names;
    std::vector<std::size_t> lengths;
    nc_type type = NC_DOUBLE;
  };
  Shape shape(int var, const std::string& name) const {
    nc_type type;
    int ndims = 0;
    int dims[NC_MAX_VAR_DIMS];
    require_ok(lib().inq_var(id_, var, nullptr, &type, &ndims, dims, nullptr), "the variable " + name);
    std::string unpack = "write it unpacked, as double or float (in xarray: ds['";
    unpack += name;
    unpack += "'].encoding = {} before to_netcdf; with NCO: ncpdq -U)";
    for (const char* att : {scale_factor_attribute, add_offset_attribute}) {
      if (!has_attribute(var, att)) continue;
      std::string why = "the variable " + name + " is packed (it has ";
      why += att;
      why += "): " + unpack;
      refuse(why);
    }
    if (type != NC_DOUBLE && type != NC_FLOAT)
      refuse("the variable " + name + " is neither double nor float: " + unpack);
    Shape s;
    s.type = type;
    for (int d = 0; d < ndims; ++d) {
      char dim[NC_MAX_NAME + 1] = {};
      std::size_t length = 0;
      require_ok(lib().inq_dim(id_, dims[d], dim, &length), "the variable " + name);
      s.names.emplace_back(dim);
      s.lengths.push_back(length);
    }
    return s;
  }

  std::vector<double> values(int var, std::size_t count, const std::string& name) const {
    std::vector<double> v(count);
    require_ok(lib().get_var_double(id_, var, v.data()), "the variable " + name);
    return v;
  }
  // The values of one state of a variable along the states, n1 x n2.
  std::vector<double> values_of_state(int var, std::size_t state, std::size_t n1, std::size_t n2,
                                      const std::string& name) const {
    std::vector<double> v(n1 * n2);
    const std::size_t start[3] = {state, 0, 0}, count[3] = {1, n1, n2};
    require_ok(lib().get_vara_double(id_, var, start, count, v.data()), "the variable " + name);
    return v;
  }
  // The states' coordinate: integers along the dimension of the states,
  // or a scalar, where one state was selected from a file of several.
  // Its length (none for a scalar).
  std::optional<std::size_t> states_length(int var) const {
    nc_type type;
    int ndims = 0;
    int dims[NC_MAX_VAR_DIMS];
    const std::string what = std::string("the variable ") + states_dimension;
    require_ok(lib().inq_var(id_, var, nullptr, &type, &ndims, dims, nullptr), what);
    char dim[NC_MAX_NAME + 1] = {};
    std::size_t length = 0;
    if (ndims == 1) require_ok(lib().inq_dim(id_, dims[0], dim, &length), what);
    const bool along = ndims == 1 && std::string(dim) == states_dimension;
    if ((ndims != 0 && !along) || (type != NC_INT && type != NC_SHORT && type != NC_INT64 && type != NC_BYTE))
      refuse(what + " is not the states' digits: integers along the dimension " + states_dimension + ", or one");
    if (!along) return std::nullopt;
    return length;
  }
  std::vector<int> integers(int var, std::size_t count, const std::string& name) const {
    std::vector<int> v(count);
    if (count > 0) require_ok(lib().get_var_int(id_, var, v.data()), "the variable " + name);
    return v;
  }

  bool has_attribute(int var, const char* att) const {
    nc_type type;
    std::size_t length = 0;
    return lib().inq_att(id_, var, att, &type, &length) == NC_NOERR;
  }

  // The variable's _FillValue and missing_value that a value may not equal
  // (a NaN among them marks nothing: NaN is a value of the state).  Without
  // a _FillValue, a point never written holds its type's default fill
  // value, which the field's readers mask too; a netCDF-4 variable may be
  // marked as never filled instead, a netCDF-3 one cannot.
  struct Missing {
    std::vector<double> values;
    std::optional<double> default_fill;
  };
  Missing missing_values(int var, const std::string& name, nc_type type) const {
    Missing missing;
    if (!has_attribute(var, fill_value_attribute)) {
      int no_fill = 0;
      if (netcdf4_) require_ok(lib().inq_var_fill(id_, var, &no_fill, nullptr), "the variable " + name);
      if (no_fill == 0) missing.default_fill = type == NC_FLOAT ? double{NC_FILL_FLOAT} : NC_FILL_DOUBLE;
    }
    std::vector<double>& m = missing.values;
    for (const char* att : {fill_value_attribute, missing_value_attribute}) {
      nc_type type;
      std::size_t length = 0;
      if (lib().inq_att(id_, var, att, &type, &length) != NC_NOERR || length == 0) continue;
      if (type == NC_CHAR || type == NC_STRING) continue;
      std::vector<double> v(length);
      require_ok(lib().get_att_double(id_, var, att, v.data()), "the attribute " + name + ":" + att);
      for (const double x : v) {
        if (!std::isnan(x)) m.push_back(x);
      }
    }
    return missing;
  }

 private:
  // What the library cannot read whole: a FIFO or a device, which it would
  // wait on for ever or read in part (it seeks in its file), and a netCDF-3
  // file shorter than the end of the data its header describes, whose rest
  // it would read as zeros.
  void refuse_what_the_library_cannot_read() const {
    const int fd = open_retrying(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return;  // the library says why
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      (void)close_once(fd);
      return;  // the library says why
    }
    const std::uint64_t extent = S_ISREG(st.st_mode) ? classic_extent(fd).value_or(0) : 0;  // 0: none to check
    (void)close_once(fd);
    if (S_ISDIR(st.st_mode)) throw NotDone{path_ + " is a folder, no NetCDF file"};
    if (!S_ISREG(st.st_mode)) {
      throw NotDone{path_ + " is no regular file (a FIFO or a device): libnetcdf reads a NetCDF file from a file"};
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (extent > size) {
      throw NotDone{path_ + " is cut short: it holds " + std::to_string(size) + " bytes, its header describes " +
                    std::to_string(extent)};
    }
  }

  std::string path_;
  int id_ = -1;
  bool netcdf4_ = false;
};

std::string dims_text(const std::vector<std::string>& names) {
  std::string t = "(";
  for (std::size_t n = 0; n < names.size(); ++n) t += (n > 0 ? ", " : "") + names[n];
  return t + ")";
}

// A coordinate variable, where the file has one: the grid's own
// coordinates at the held indices first..last, bit for bit once a float is
// widened.  Another order, another spacing, a roll or a shift would put
// every value at another point.
void check_coordinate(const NetcdfFile& f, const std::string& name, int first, int last, const CoordArray& grid) {
  const int var = f.variable(name);
  if (var < 0) return;  // a dimension by name alone
  const NetcdfFile::Shape s = f.shape(var, name);
  const auto count = static_cast<std::size_t>(last - first) + 1;
  if (s.names != std::vector<std::string>{name}) {
    f.refuse("the variable " + name + " is on " + dims_text(s.names) + ", not on (" + name + ")");
  }
  if (s.lengths[0] != count) {
    f.refuse("the variable " + name + " has " + std::to_string(s.lengths[0]) + " values, not " + std::to_string(count));
  }
  const std::vector<double> v = f.values(var, count, name);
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
void read_field(const NetcdfFile& f, const std::string& name, const HeldPoints& p, bool fine, const Fields& a,
                FieldArray& into, std::optional<std::size_t> state) {
  const int var = f.required(name);
  const NetcdfFile::Shape s = f.shape(var, name);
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
  const std::vector<double> v =
      state ? f.values_of_state(var, *state, lengths[0], lengths[1], name) : f.values(var, nz * nx, name);
  const NetcdfFile::Missing missing = f.missing_values(var, name, s.type);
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
  if (missing.default_fill) search(*missing.default_fill, true);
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
std::optional<std::size_t> state_index(const NetcdfFile& f, const std::string& path,
                                       const std::optional<StateAsked>& asked) {
  const int var = f.variable(states_dimension);
  if (var < 0) {
    if (asked) throw usage_failure("--state is for a file of several states, and " + path + " holds one");
    return std::nullopt;
  }
  const std::optional<std::size_t> length = f.states_length(var);
  const std::vector<int> numbers = f.integers(var, length.value_or(1), states_dimension);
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

// The state of the open file f, named path in what is said of it.
void read_state_of(const NetcdfFile& f, const std::string& path, bool fine, const std::optional<double>& w_extra_value,
                   const std::optional<StateAsked>& state, Fields& a, FieldArray& w_extra) {
  const std::optional<std::size_t> index = state_index(f, path, state);
  // The grid's coordinates, which the file's must be.
  makegrids(a.X, a.Z, a.X_U, a.Z_W, a.X2, a.Z2, a.X_U2, a.Z_W2);
  for (const StateFile& file : state_files) {
    const HeldPoints p = fine ? file.fine_points() : file.coarse_points();
    check_coordinate(f, x_dimension(p.staggering, fine), p.i_first(), p.i_last(), x_coordinates(a, p.staggering, fine));
    check_coordinate(f, z_dimension(p.staggering, fine), p.k_first(), p.k_last(), z_coordinates(a, p.staggering, fine));
  }
  for (const StateField field : state_fields) {
    const StateFile& file = file_of(field);
    const HeldPoints p = fine ? file.fine_points() : file.coarse_points();
    FieldArray& into = fine ? fine_field(a, field) : coarse_field(a, field);
    read_field(f, field_variable(field, fine), p, fine, a, into, index);
  }
  if (fine) return;
  const HeldPoints w = file_of(StateField::W).coarse_points();
  w_extra = FieldArray(a.W.ni(), a.W.nk());
  if (f.variable(w_extra_variable) >= 0) {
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

void load_library() {
  try {
    (void)netcdf_library();
  } catch (const NotDone& cannot_load) {
    throw failure(resources_status, cannot_load.reason);
  }
}

}  // namespace

void read_netcdf_state(const std::string& path, bool fine, const std::optional<double>& w_extra_value,
                       const std::optional<StateAsked>& state, Fields& a, FieldArray& w_extra) {
  load_library();
  try {
    const NetcdfFile f(path);
    read_state_of(f, path, fine, w_extra_value, state, a, w_extra);
  } catch (const NotDone& unusable) {
    throw failure(input_status, unusable.reason);
  }
}

void read_netcdf_state_in_memory(const std::string& name, std::string& memory, bool fine,
                                 const std::optional<double>& w_extra_value, Fields& a, FieldArray& w_extra) {
  load_library();
  try {
    const NetcdfFile f(name, memory);
    read_state_of(f, name, fine, w_extra_value, std::nullopt, a, w_extra);
  } catch (const NotDone& unusable) {
    throw failure(input_status, unusable.reason);
  }
}

}  // namespace regrid2x::restart
