#include "check/copy/netcdfcopy.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fields/statefiles.h"
#include "netcdf/library.h"
#include "netcdf/schema.h"
#include "output/outputfile.h"

namespace regrid2x::check {
namespace {

// A failed call of the library raises its own message as the NotDone that
// the copy returns.
void require_ok(int status) {
  if (status != NC_NOERR) throw NotDone{netcdf_library().strerror(status)};
}

// A file made in memory: abandoned unless closed.
class Dataset {
 public:
  // netCDF-3 with 64-bit offsets, in a block of `size` bytes to start
  // with (0: grown as it is written); never filled with fill values, as
  // every value is written.
  Dataset(const std::string& name, std::size_t size) {
    require_ok(netcdf_library().create_mem(name.c_str(), NC_64BIT_OFFSET, size, &id_));
    open_ = true;
    require_ok(netcdf_library().set_fill(id_, NC_NOFILL, nullptr));
  }
  ~Dataset() {
    if (open_) netcdf_library().abort(id_);
  }
  Dataset(const Dataset&) = delete;
  Dataset& operator=(const Dataset&) = delete;
  int id() const { return id_; }

  // The file's bytes, which the caller frees.
  NC_memio close() {
    NC_memio bytes{};
    open_ = false;
    require_ok(netcdf_library().close_memio(id_, &bytes));
    return bytes;
  }

 private:
  int id_ = -1;
  bool open_ = false;
};

void text(int ncid, int varid, const char* name, const std::string& value) {
  require_ok(netcdf_library().put_att_text(ncid, varid, name, value.size(), value.data()));
}

// One axis of the points the files hold: x or z of the cell centres, or of
// the faces where U or W lie.
struct CopyAxis {
  bool is_x;
  Staggering staggering;
};
constexpr std::array<CopyAxis, 4> axes = {{
    {true, Staggering::Centre},
    {false, Staggering::Centre},
    {true, Staggering::U},
    {false, Staggering::W},
}};

std::string axis_name(const CopyAxis& a, bool fine) {
  return a.is_x ? x_dimension(a.staggering, fine) : z_dimension(a.staggering, fine);
}

// "x, cell centres", "z, fine w-points".
std::string axis_long_name(const CopyAxis& a, bool fine) {
  std::string name = a.is_x ? "x, " : "z, ";
  if (fine) name += "fine ";
  if (a.staggering == Staggering::Centre) return name + "cell centres";
  return name + (a.is_x ? "u-points" : "w-points");
}

// The indices of an axis's points on a grid, as the files hold them.
struct Indices {
  int first, last;
  std::size_t count() const { return static_cast<std::size_t>(last - first) + 1; }
};
Indices held_indices(const CopyAxis& axis, bool fine) {
  const HeldPoints p = fine ? HeldPoints{axis.staggering, fine_cells_x, fine_cells_z}
                            : HeldPoints{axis.staggering, coarse_cells_x, coarse_cells_z};
  return axis.is_x ? Indices{p.i_first(), p.i_last()} : Indices{p.k_first(), p.k_last()};
}

// The axis of a file's points in x or z.
CopyAxis x_axis(Staggering s) { return {true, s == Staggering::U ? Staggering::U : Staggering::Centre}; }
CopyAxis z_axis(Staggering s) { return {false, s == Staggering::W ? Staggering::W : Staggering::Centre}; }

const char* field_long_name(StateField f) {
  switch (f) {
    case StateField::TEMP:
      return "temperature";
    case StateField::ALPHA:
      return "ALPHA";
    case StateField::PRESS:
      return "pressure";
    case StateField::MU:
      return "MU";
    case StateField::U:
      return "horizontal velocity";
    case StateField::W:
      return "vertical velocity";
  }
  return "";
}

// The bounds of the cells around an axis's points, CF's way: a centre
// between the faces around it, a face between the neighbouring centres,
// clipped to the domain (0..4 in x, 0..1 in z), so that the points on the
// walls and the periodic boundary get half cells.  Two values a point.
std::vector<double> bounds_of(const Fields& a, const CopyAxis& axis, bool fine) {
  const bool centre = axis.staggering == Staggering::Centre;
  const Staggering other = centre ? (axis.is_x ? Staggering::U : Staggering::W) : Staggering::Centre;
  const CoordArray& c = axis.is_x ? x_coordinates(a, other, fine) : z_coordinates(a, other, fine);
  const double top = axis.is_x ? 4.0 : 1.0;
  const Indices held = held_indices(axis, fine);
  std::vector<double> b;
  for (int n = held.first; n <= held.last; ++n) {
    if (centre) {
      b.push_back(c(n - 1));
      b.push_back(c(n));
    } else {
      b.push_back(std::max(0.0, c(n)));
      b.push_back(std::min(top, c(n + 1)));
    }
  }
  return b;
}

// The dimensions of a grid (coarse, or fine), with their coordinates and
// the bounds of their cells (on the dimension of two, bnds), in the order
// of axes.
std::array<int, axes.size()> define_axes(int ncid, bool fine, int bnds, std::vector<int>& coordinate_vars,
                                         std::vector<int>& bounds_vars) {
  std::array<int, axes.size()> dims{};
  for (std::size_t n = 0; n < axes.size(); ++n) {
    const CopyAxis& axis = axes[n];
    const std::string name = axis_name(axis, fine);
    const Indices held = held_indices(axis, fine);
    require_ok(netcdf_library().def_dim(ncid, name.c_str(), held.count(), &dims[n]));
    int var;
    require_ok(netcdf_library().def_var(ncid, name.c_str(), NC_DOUBLE, 1, &dims[n], &var));
    text(ncid, var, "axis", axis.is_x ? "X" : "Z");
    text(ncid, var, "long_name", axis_long_name(axis, fine));
    text(ncid, var, "units", "1");  // the domain is dimensionless
    if (!axis.is_x) text(ncid, var, "positive", "up");
    text(ncid, var, "bounds", bounds_variable(name));
    coordinate_vars.push_back(var);
    const int on[2] = {dims[n], bnds};
    int bounds;
    require_ok(netcdf_library().def_var(ncid, bounds_variable(name).c_str(), NC_DOUBLE, 2, on, &bounds));
    bounds_vars.push_back(bounds);
  }
  return dims;
}

int dimension_of(const std::array<int, axes.size()>& dims, const CopyAxis& axis) {
  for (std::size_t n = 0; n < axes.size(); ++n) {
    if (axes[n].is_x == axis.is_x && axes[n].staggering == axis.staggering) return dims[n];
  }
  throw std::logic_error("no such axis");  // every staggering's axes are among axes
}

// A field variable on the points of its file, z before x.
struct FieldVariable {
  int var;
  const FieldArray* values;
  HeldPoints points;
};

// The files a variable came from, each name in an attribute of its own:
// source_file, or source_file_fine and source_file_coarse.
struct Sources {
  const std::string* single = nullptr;
  const std::string* fine = nullptr;
  const std::string* coarse = nullptr;
};

int define_field(int ncid, const std::string& name, const HeldPoints& p, const std::array<int, axes.size()>& dims,
                 const std::string& long_name, const Sources& sources, const std::string& comment = "") {
  const int on[2] = {dimension_of(dims, z_axis(p.staggering)), dimension_of(dims, x_axis(p.staggering))};
  int var;
  require_ok(netcdf_library().def_var(ncid, name.c_str(), NC_DOUBLE, 2, on, &var));
  text(ncid, var, "long_name", long_name);
  text(ncid, var, "units", "1");
  if (sources.single != nullptr) text(ncid, var, "source_file", *sources.single);
  if (sources.fine != nullptr) text(ncid, var, "source_file_fine", *sources.fine);
  if (sources.coarse != nullptr) text(ncid, var, "source_file_coarse", *sources.coarse);
  if (!comment.empty()) text(ncid, var, "comment", comment);
  return var;
}

// The values of the points p of f, a level (one z, x running) at a time.
void put_field(int ncid, const FieldVariable& w) {
  const HeldPoints& p = w.points;
  const std::size_t count[2] = {1, static_cast<std::size_t>(p.i_last() - p.i_first() + 1)};
  for (int k = p.k_first(); k <= p.k_last(); ++k) {
    const std::size_t start[2] = {static_cast<std::size_t>(k - p.k_first()), 0};
    require_ok(netcdf_library().put_vara_double(ncid, w.var, start, count, w.values->level(k) + (p.i_first() - 1)));
  }
}

void put_coordinates(int ncid, int var, const CoordArray& c, Indices held) {
  const std::size_t start[1] = {0}, count[1] = {held.count()};
  require_ok(netcdf_library().put_vara_double(ncid, var, start, count, c.data() + (held.first - 1)));
}

void put_bounds(int ncid, int var, const std::vector<double>& bounds) {
  const std::size_t start[2] = {0, 0}, count[2] = {bounds.size() / 2, 2};
  require_ok(netcdf_library().put_vara_double(ncid, var, start, count, bounds.data()));
}

// The command that makes the copy, as its history attribute gives it: its
// file's bare name, and no date, so that the copy is the same on every run.
std::string history_of(const std::string& path, const CheckResult& r) {
  std::string h = "regrid2x-check --netcdf " + file_name_of(path);
  for (const std::int32_t d : r.digits) {
    h += ' ';
    h += static_cast<char>('0' + d);
  }
  return h;
}

struct FreeBytes {
  void operator()(void* p) const { std::free(p); }
};

// The copy's dimensions, variables and attributes, then the end of its
// definition; returns the variables to be written.
struct Definitions {
  std::vector<int> coordinate_vars;  // in the order of axes, coarse then fine
  std::vector<int> bounds_vars;      // the same
  std::vector<FieldVariable> fields;
};
Definitions define_copy(int nc, const std::string& path, const CheckResult& r) {
  Definitions d;
  int bnds;
  require_ok(netcdf_library().def_dim(nc, bounds_dimension, 2, &bnds));
  const auto coarse_dims = define_axes(nc, false, bnds, d.coordinate_vars, d.bounds_vars);
  const auto fine_dims = define_axes(nc, true, bnds, d.coordinate_vars, d.bounds_vars);
  for (const StateField f : state_fields) {
    const StateFile& file = file_of(f);
    const std::string name = name_of(f);
    const std::string& coarse_file = r.record(file, false).name;
    const std::string& fine_file = r.record(file, true).name;
    const std::string what = field_long_name(f);
    d.fields.push_back({define_field(nc, field_variable(f, false), file.coarse_points(), coarse_dims,
                                     what + ", coarse grid", {.single = &coarse_file}),
                        &coarse_field(r.coarse, f), file.coarse_points()});
    d.fields.push_back({define_field(nc, field_variable(f, true), file.fine_points(), fine_dims, what + ", fine grid",
                                     {.single = &fine_file}),
                        &r.fine[f], file.fine_points()});
    const std::string trip = what + ", fine averaged onto the coarse points minus coarse";
    std::string comment = name;
    comment += "2 averaged onto the points of ";
    comment += name;
    comment += " (2 x 2 fine cells, or the two fine values on a coarse face) minus ";
    comment += name;
    comment += ", in the field's own units; the report's round trip is the largest |";
    comment += name;
    comment += "_round_trip| over ";
    comment += name;
    comment += "'s max - min";
    d.fields.push_back({define_field(nc, name + "_round_trip", file.coarse_points(), coarse_dims, trip,
                                     {.fine = &fine_file, .coarse = &coarse_file}, comment),
                        &r.figures[f].round_trip_difference, file.coarse_points()});
  }
  // The value after W on each line of the coarse W file, which regrid2x
  // reads and drops: with it the copy holds the whole state.
  const StateFile& w_file = file_of(StateField::W);
  const std::string& w_name = r.record(w_file, false).name;
  d.fields.push_back({define_field(nc, w_extra_variable, w_file.coarse_points(), coarse_dims,
                                   "the value after W on each line of the coarse W file", {.single = &w_name}),
                      &r.coarse_w_extra, w_file.coarse_points()});

  text(nc, NC_GLOBAL, "Conventions", "CF-1.10");
  text(nc, NC_GLOBAL, "title",
       "State \"" + r.state + "\" of the slab-flow simulation, coarse (512 x 128) and fine (1024 x 256)");
  text(nc, NC_GLOBAL, "source", "regrid2x-check (regrid2x) " REGRID2X_VERSION);
  text(nc, NC_GLOBAL, "history", history_of(path, r));
  for (const FileRecord& f : r.files) {
    text(nc, NC_GLOBAL, (f.role() + "_file").c_str(), f.name);
    text(nc, NC_GLOBAL, (f.role() + "_sha256").c_str(), f.sha256);
  }
  text(nc, NC_GLOBAL, "comparison", verdict_line(r));
  require_ok(netcdf_library().enddef(nc));
  return d;
}

}  // namespace

Outcome write_netcdf_copy(const std::string& path, const CheckResult& r) {
  // The output opened first, so that a path that cannot be written is
  // refused in the system's words, as the picture's is.
  OutputFile out(path);
  if (!out.opened().done()) return out.opened();
  std::unique_ptr<void, FreeBytes> bytes;
  std::size_t size = 0;
  try {
    // The file's size, from its definitions alone: the library pads a file
    // whose values were never written to its whole length when it closes
    // it.  Made in a block of that size from the start, the file is never
    // grown; grown, it takes a reallocation for every few kilobytes written
    // past its end, each a copy of the whole file wherever the heap cannot
    // extend the block in place.
    {
      Dataset dry(file_name_of(path), 0);
      define_copy(dry.id(), path, r);
      const NC_memio sized = dry.close();
      std::free(sized.memory);
      size = sized.size;
    }
    Dataset d(file_name_of(path), size);
    const int nc = d.id();
    const Definitions defined = define_copy(nc, path, r);
    std::size_t v = 0;
    for (const bool fine : {false, true}) {
      for (const CopyAxis& axis : axes) {
        const CoordArray& c =
            axis.is_x ? x_coordinates(r.coarse, axis.staggering, fine) : z_coordinates(r.coarse, axis.staggering, fine);
        put_coordinates(nc, defined.coordinate_vars[v], c, held_indices(axis, fine));
        put_bounds(nc, defined.bounds_vars[v], bounds_of(r.coarse, axis, fine));
        ++v;
      }
    }
    for (const FieldVariable& w : defined.fields) put_field(nc, w);
    const NC_memio memory = d.close();
    bytes.reset(memory.memory);
    if (memory.size != size) return Outcome::failed("the NetCDF library made a file of another length than it defined");
  } catch (const std::bad_alloc&) {
    return Outcome::failed("out of memory");
  } catch (const NotDone& f) {
    return f;
  }
  if (Outcome written = out.write(bytes.get(), size); !written.done()) return written;
  return out.finish();
}

}  // namespace regrid2x::check
