#include "netcdf/gridfile.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "netcdf/library.h"
#include "netcdf/schema.h"
#include "output/outputfile.h"

namespace regrid2x {
namespace {

// A file made in memory: abandoned unless closed.
class Dataset {
 public:
  // In a block of `size` bytes to start with (0: grown as it is written);
  // never filled with fill values, as every value is written.
  Dataset(const std::string& name, NetcdfFormat format, std::size_t size) {
    const int mode = format == NetcdfFormat::Netcdf4 ? NC_NETCDF4 : NC_64BIT_OFFSET;
    require_ok(netcdf_library().create_mem(name.c_str(), mode, size, &id_));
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

struct FreeBytes {
  void operator()(void* p) const { std::free(p); }
};

// A file made in memory: its bytes, which the library allocated, and their
// number.
struct MemoryFile {
  std::unique_ptr<void, FreeBytes> bytes;
  std::size_t size = 0;
};

// One axis of the points the files hold: x or z of the cell centres, or of
// the faces where U or W lie, in the order of GridAxes.
struct GridAxis {
  bool is_x;
  Staggering staggering;
};
constexpr std::array<GridAxis, 4> grid_axes = {{
    {true, Staggering::Centre},
    {false, Staggering::Centre},
    {true, Staggering::U},
    {false, Staggering::W},
}};

std::string axis_name(const GridAxis& a, bool fine) {
  return a.is_x ? x_dimension(a.staggering, fine) : z_dimension(a.staggering, fine);
}

// "x, cell centres", "z, fine w-points".
std::string axis_long_name(const GridAxis& a, bool fine) {
  std::string name = a.is_x ? "x, " : "z, ";
  if (fine) name += "fine ";
  if (a.staggering == Staggering::Centre) return name + "cell centres";
  return name + (a.is_x ? "u-points" : "w-points");
}

// Where an axis's points lie, for a person and for the field's tools.
std::string axis_comment(const GridAxis& a, bool fine) {
  const std::string centres = a.is_x ? x_dimension(Staggering::Centre, fine) : z_dimension(Staggering::Centre, fine);
  const std::string faces = a.is_x ? x_dimension(Staggering::U, fine) : z_dimension(Staggering::W, fine);
  if (a.is_x && a.staggering == Staggering::Centre) {
    return "x is periodic with period 4: x = 0 and x = 4 are one place; the cell centres, half a cell from the "
           "faces " +
           faces;
  }
  if (a.is_x) {
    return "the u-points, on the cells' faces in x, half a cell before the centres " + centres +
           " (c_grid_axis_shift -0.5); x = 0 and x = 4 are both held, one place of the periodic x";
  }
  if (a.staggering == Staggering::Centre) {
    return "the cell centres between the walls z = 0 and z = 1, half a cell from the faces " + faces;
  }
  return "the w-points, on the cells' faces in z, half a cell below the centres " + centres +
         " (c_grid_axis_shift -0.5), from the wall z = 0 to the wall z = 1";
}

// The indices of an axis's points on a grid, as the files hold them.
struct Indices {
  int first, last;
  std::size_t count() const { return static_cast<std::size_t>(last - first) + 1; }
};
Indices held_indices(const GridAxis& axis, GridCells cells) {
  const HeldPoints p{axis.staggering, cells.cells_x, cells.cells_z};
  return axis.is_x ? Indices{p.i_first(), p.i_last()} : Indices{p.k_first(), p.k_last()};
}

// The axis of a file's points in x or z, by its place in GridAxes.
std::size_t x_axis(Staggering s) { return s == Staggering::U ? 2 : 0; }
std::size_t z_axis(Staggering s) { return s == Staggering::W ? 3 : 1; }

// The bounds of the cells around an axis's points, CF's way: a centre
// between the faces around it, a face between the neighbouring centres,
// clipped to the domain (0..4 in x, 0..1 in z), so that the points on the
// walls and the periodic boundary get half cells.  Two values a point.
std::vector<double> bounds_of(const Fields& grid, const GridAxis& axis, bool fine, GridCells cells) {
  const bool centre = axis.staggering == Staggering::Centre;
  const Staggering other = centre ? (axis.is_x ? Staggering::U : Staggering::W) : Staggering::Centre;
  const CoordArray& c = axis.is_x ? x_coordinates(grid, other, fine) : z_coordinates(grid, other, fine);
  const double top = axis.is_x ? 4.0 : 1.0;
  const Indices held = held_indices(axis, cells);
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

// A netCDF-4 variable deflated (at the fastest level) after its bytes are
// shuffled, which halves a file of doubles.
void compress(int ncid, int varid, NetcdfFormat format) {
  if (format == NetcdfFormat::Netcdf4) require_ok(netcdf_library().def_var_deflate(ncid, varid, 1, 1, 1));
}

}  // namespace

void require_ok(int status) {
  if (status != NC_NOERR) throw NotDone{netcdf_library().strerror(status), status == NC_ENOMEM};
}

void put_text(int ncid, int varid, const char* name, const std::string& value) {
  require_ok(netcdf_library().put_att_text(ncid, varid, name, value.size(), value.data()));
}

int define_bounds_dimension(int ncid) {
  int bnds;
  require_ok(netcdf_library().def_dim(ncid, bounds_dimension, 2, &bnds));
  return bnds;
}

GridAxes define_grid(int ncid, bool fine, int bounds_dimension, NetcdfFormat format, GridCells coarse) {
  GridAxes g;
  g.fine = fine;
  g.cells = fine ? coarse.doubled() : coarse;
  for (std::size_t n = 0; n < grid_axes.size(); ++n) {
    const GridAxis& axis = grid_axes[n];
    const std::string name = axis_name(axis, fine);
    require_ok(netcdf_library().def_dim(ncid, name.c_str(), held_indices(axis, g.cells).count(), &g.dimensions[n]));
    int var;
    require_ok(netcdf_library().def_var(ncid, name.c_str(), NC_DOUBLE, 1, &g.dimensions[n], &var));
    put_text(ncid, var, "axis", axis.is_x ? "X" : "Z");
    put_text(ncid, var, long_name_attribute, axis_long_name(axis, fine));
    put_text(ncid, var, "units", "1");  // the domain is dimensionless
    if (!axis.is_x) put_text(ncid, var, "positive", "up");
    put_text(ncid, var, "bounds", bounds_variable(name));
    put_text(ncid, var, "comment", axis_comment(axis, fine));
    if (axis.staggering != Staggering::Centre) {
      const double shift = -0.5;  // xgcm's place of a staggered point: on the face before the centre
      require_ok(netcdf_library().put_att_double(ncid, var, "c_grid_axis_shift", NC_DOUBLE, 1, &shift));
    }
    g.coordinates[n] = var;
    const int on[2] = {g.dimensions[n], bounds_dimension};
    require_ok(netcdf_library().def_var(ncid, bounds_variable(name).c_str(), NC_DOUBLE, 2, on, &g.bounds[n]));
    compress(ncid, g.bounds[n], format);
  }
  return g;
}

void put_grid(int ncid, const GridAxes& axes, const Fields& grid) {
  for (std::size_t n = 0; n < grid_axes.size(); ++n) {
    const GridAxis& axis = grid_axes[n];
    const CoordArray& c =
        axis.is_x ? x_coordinates(grid, axis.staggering, axes.fine) : z_coordinates(grid, axis.staggering, axes.fine);
    const Indices held = held_indices(axis, axes.cells);
    const std::size_t start[1] = {0}, count[1] = {held.count()};
    require_ok(netcdf_library().put_vara_double(ncid, axes.coordinates[n], start, count, c.data() + (held.first - 1)));
    const std::vector<double> bounds = bounds_of(grid, axis, axes.fine, axes.cells);
    const std::size_t bounds_start[2] = {0, 0}, bounds_count[2] = {bounds.size() / 2, 2};
    require_ok(netcdf_library().put_vara_double(ncid, axes.bounds[n], bounds_start, bounds_count, bounds.data()));
  }
}

int define_field(int ncid, const std::string& name, const HeldPoints& p, const GridAxes& axes, NetcdfFormat format,
                 const std::string& long_name, const Attributes& attributes) {
  const int z = axes.dimensions[z_axis(p.staggering)], x = axes.dimensions[x_axis(p.staggering)];
  const int planes[2] = {z, x}, stacked[3] = {axes.states, z, x};
  int var;
  if (axes.states < 0) {
    require_ok(netcdf_library().def_var(ncid, name.c_str(), NC_DOUBLE, 2, planes, &var));
  } else {
    require_ok(netcdf_library().def_var(ncid, name.c_str(), NC_DOUBLE, 3, stacked, &var));
  }
  compress(ncid, var, format);
  if (format == NetcdfFormat::Netcdf4 && axes.states >= 0) {
    // One state a chunk, and a cache of one chunk: the states are written
    // one after another, and HDF5's default cache would grow with them.
    const std::size_t chunk[3] = {1, static_cast<std::size_t>(p.k_last() - p.k_first() + 1),
                                  static_cast<std::size_t>(p.i_last() - p.i_first() + 1)};
    require_ok(netcdf_library().def_var_chunking(ncid, var, NC_CHUNKED, chunk));
    require_ok(netcdf_library().set_var_chunk_cache(ncid, var, chunk[1] * chunk[2] * sizeof(double), 1, 1.0F));
  }
  put_text(ncid, var, long_name_attribute, long_name);
  put_text(ncid, var, "units", "1");
  for (const auto& [attribute, value] : attributes) put_text(ncid, var, attribute, value);
  return var;
}

void put_field(int ncid, int varid, const FieldArray& values, const HeldPoints& p, std::optional<std::size_t> state) {
  // A level of one state: {state,} k, the first i; one row of values.
  const auto row = static_cast<std::size_t>(p.i_last() - p.i_first()) + 1;
  const std::size_t plane_count[2] = {1, row}, stacked_count[3] = {1, 1, row};
  for (int k = p.k_first(); k <= p.k_last(); ++k) {
    const auto level = static_cast<std::size_t>(k - p.k_first());
    const std::size_t plane_start[2] = {level, 0}, stacked_start[3] = {state.value_or(0), level, 0};
    require_ok(netcdf_library().put_vara_double(ncid, varid, state ? stacked_start : plane_start,
                                                state ? stacked_count : plane_count,
                                                values.level(k) + (p.i_first() - 1)));
  }
}

const char* field_long_name(StateField field) {
  switch (field) {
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

void put_common_globals(int ncid, const std::string& title, const char* tool, const std::string& history) {
  put_text(ncid, NC_GLOBAL, "Conventions", "CF-1.10");
  put_text(ncid, NC_GLOBAL, "title", title);
  put_text(ncid, NC_GLOBAL, "source", std::string(tool) + " (regrid2x) " REGRID2X_VERSION);
  if (!history.empty()) put_text(ncid, NC_GLOBAL, "history", history);
}

std::string history_of(const std::string& command, const std::string& path,
                       const std::vector<std::array<std::int32_t, 3>>& states) {
  std::string h = command + " " + file_name_of(path);
  for (const auto& digits : states) {
    for (const std::int32_t d : digits) {
      h += ' ';
      h += static_cast<char>('0' + d);
    }
  }
  return h;
}

int define_state_field(int ncid, StateField field, bool fine, const GridAxes& axes, NetcdfFormat format,
                       const Attributes& attributes) {
  const StateFile& file = file_of(field);
  return define_field(ncid, field_variable(field, fine), fine ? file.fine_points() : file.coarse_points(), axes, format,
                      std::string(field_long_name(field)) + (fine ? ", fine grid" : ", coarse grid"), attributes);
}

int define_w_extra(int ncid, const GridAxes& axes, NetcdfFormat format, const Attributes& attributes) {
  return define_field(ncid, w_extra_variable, file_of(StateField::W).coarse_points(), axes, format,
                      "the value after W on each line of the coarse W file", attributes);
}

namespace {

// What HDF5 takes beside a file's image while it writes one: its chunk
// caches and filter buffers, measured as the address space a netCDF-4
// write takes beyond twice its image (under 16 MiB for the check's copy).
constexpr std::size_t hdf5_buffers = std::size_t{32} << 20;

// Whether n bytes of address space can be had now, as one mapping that is
// never touched (and so costs no memory).
bool room_for(std::size_t n) {
  void* const at = ::mmap(nullptr, n, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (at == MAP_FAILED) return false;
  ::munmap(at, n);
  return true;
}

}  // namespace

Outcome text_attributes_of(const FileContent& content, TextAttributes& attributes) {
  const NetcdfLibrary& nc = netcdf_library();
  try {
    Dataset dry("attributes.nc", NetcdfFormat::Classic, 0);
    content(dry.id(), NetcdfFormat::Classic, false);
    int dims = 0, variables = 0, globals = 0, unlimited = 0;
    require_ok(nc.inq(dry.id(), &dims, &variables, &globals, &unlimited));
    const auto texts_of = [&](int var, int count) {
      std::vector<std::pair<std::string, std::string>> texts;
      for (int n = 0; n < count; ++n) {
        char name[NC_MAX_NAME + 1] = {};
        require_ok(nc.inq_attname(dry.id(), var, n, name));
        nc_type type;
        std::size_t length = 0;
        require_ok(nc.inq_att(dry.id(), var, name, &type, &length));
        if (type != NC_CHAR) continue;
        std::string text(length, '\0');
        require_ok(nc.get_att_text(dry.id(), var, name, text.data()));
        texts.emplace_back(name, std::move(text));
      }
      return texts;
    };
    attributes.emplace_back("", texts_of(NC_GLOBAL, globals));
    for (int var = 0; var < variables; ++var) {
      char name[NC_MAX_NAME + 1] = {};
      int natts = 0;
      require_ok(nc.inq_var(dry.id(), var, name, nullptr, nullptr, nullptr, &natts));
      attributes.emplace_back(name, texts_of(var, natts));
    }
  } catch (const std::bad_alloc&) {
    return Outcome::lacking("out of memory");
  } catch (const NotDone& f) {
    return f;
  }
  return {};
}

namespace {

// The file that content makes in memory under the name given, of the
// format given: a netCDF-3 file in one block of its size, a netCDF-4 file
// where its memory can be had.
Outcome make_in_memory(const std::string& name, NetcdfFormat format, const FileContent& content, MemoryFile& made) {
  try {
    // A netCDF-3 file's size, from its definitions alone: the library pads
    // a file whose values were never written to its whole length when it
    // closes it.  Made in a block of that size from the start, the file is
    // never grown; grown, it takes a reallocation for every few kilobytes
    // written past its end, each a copy of the whole file wherever the heap
    // cannot extend the block in place.  A netCDF-4 file's size is known
    // only once it is written; its values' size is the netCDF-3 file's.
    Dataset dry(name, NetcdfFormat::Classic, 0);
    content(dry.id(), NetcdfFormat::Classic, false);
    const NC_memio sized = dry.close();
    std::free(sized.memory);
    const std::size_t size = format == NetcdfFormat::Classic ? sized.size : 0;
    // HDF5 does not survive every allocation of its own that fails: under
    // a limit of address space (ulimit -v) a netCDF-4 file ended in
    // SIGSEGV inside the library, or at the exit.  The file is begun only
    // where the memory it may take can be had: its image, the copy of it
    // that the file in memory grows into, and the library's buffers.  A
    // netCDF-3 file's one block is asked for whole, and its refusal is the
    // library's NC_ENOMEM.
    if (format == NetcdfFormat::Netcdf4 && !room_for(2 * sized.size + hdf5_buffers)) {
      return Outcome::lacking("cannot have the memory to make a netCDF-4 file of " + std::to_string(sized.size >> 20) +
                              " MiB");
    }
    Dataset d(name, format, size);
    content(d.id(), format, true);
    const NC_memio memory = d.close();
    made.bytes.reset(memory.memory);
    if (format == NetcdfFormat::Classic && memory.size != size) {
      return Outcome::failed("the NetCDF library made a file of another length than it defined");
    }
    made.size = memory.size;
  } catch (const std::bad_alloc&) {
    return Outcome::lacking("out of memory");
  } catch (const NotDone& f) {
    return f;
  }
  return {};
}

// The file made in memory by content and written to out.
Outcome write_from_memory(OutputFile& out, const std::string& path, NetcdfFormat format, const FileContent& content) {
  MemoryFile made;
  if (Outcome m = make_in_memory(file_name_of(path), format, content, made); !m.done()) return m;
  if (Outcome written = out.write(made.bytes.get(), made.size); !written.done()) return written;
  return out.finish();
}

}  // namespace

Outcome make_netcdf_image(const std::string& name, const FileContent& content, std::string& image) {
  MemoryFile made;
  if (Outcome m = make_in_memory(name, NetcdfFormat::Classic, content, made); !m.done()) return m;
  image.assign(static_cast<const char*>(made.bytes.get()), made.size);
  return {};
}

Outcome write_netcdf_file(const std::string& path, NetcdfFormat format, const FileContent& content) {
  // The output opened first, so that a path that cannot be written is
  // refused in the system's words, as the picture's is.
  OutputFile out(path);
  if (!out.opened().done()) return out.opened();
  return write_from_memory(out, path, format, content);
}

Outcome write_netcdf_file_where_it_lies(const std::string& path, NetcdfFormat format, const FileContent& content) {
  OutputFile out(path);
  if (!out.opened().done()) return out.opened();
  struct stat st;
  if (::fstat(out.descriptor(), &st) != 0 || !S_ISREG(st.st_mode)) return write_from_memory(out, path, format, content);
  if (format == NetcdfFormat::Netcdf4 && !room_for(hdf5_buffers)) {
    return Outcome::lacking("cannot have the memory to make a netCDF-4 file");
  }
  // libnetcdf writes the file (the temporary, or the file in place) by the
  // name of the descriptor, a state at a time.
  const std::string by_descriptor = "/proc/self/fd/" + std::to_string(out.descriptor());
  const int mode = (format == NetcdfFormat::Netcdf4 ? NC_NETCDF4 : NC_64BIT_OFFSET) | NC_CLOBBER;
  int id = -1;
  try {
    require_ok(netcdf_library().create(by_descriptor.c_str(), mode, &id));
    require_ok(netcdf_library().set_fill(id, NC_NOFILL, nullptr));
    content(id, format, true);
    const int closed = netcdf_library().close(id);
    id = -1;
    require_ok(closed);
  } catch (const std::bad_alloc&) {
    if (id >= 0) netcdf_library().abort(id);
    return Outcome::lacking("out of memory");
  } catch (const NotDone& f) {
    if (id >= 0) netcdf_library().abort(id);
    return f;
  }
  return out.finish();
}

}  // namespace regrid2x
