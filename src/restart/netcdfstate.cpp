#include "restart/netcdfstate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/posix.h"
#include "netcdf/classicextent.h"
#include "netcdf/library.h"
#include "netcdf/schema.h"
#include "output/outcome.h"
#include "report/failure.h"
#include "restart/staterules.h"
#include "restart/statuses.h"

namespace regrid2x::restart {
namespace {

const NetcdfLibrary& lib() { return netcdf_library(); }

// What a variable of the type stores: only signed integers are digits.
StoredAs stored_as(nc_type type) {
  switch (type) {
    case NC_DOUBLE:
      return StoredAs::double_values;
    case NC_FLOAT:
      return StoredAs::float_values;
    case NC_BYTE:
    case NC_SHORT:
    case NC_INT:
    case NC_INT64:
      return StoredAs::integers;
    default:
      return StoredAs::other;
  }
}

// The open file; every failure is raised naming it.
class NetcdfFile final : public StateVariables {
 public:
  explicit NetcdfFile(const std::string& path) : path_(path) {
    refuse_what_the_library_cannot_read();
    opened(lib().open(path.c_str(), NC_NOWRITE, &id_));
  }
  ~NetcdfFile() override { (void)lib().close(id_); }
  NetcdfFile(const NetcdfFile&) = delete;
  NetcdfFile& operator=(const NetcdfFile&) = delete;

  const std::string& name() const override { return path_; }

  bool has(const std::string& name) const override { return variable(name) >= 0; }

  VariableShape shape(const std::string& name) const override {
    nc_type type;
    int ndims = 0;
    int dims[NC_MAX_VAR_DIMS];
    require_ok(lib().inq_var(id_, required(name), nullptr, &type, &ndims, dims, nullptr), "the variable " + name);
    VariableShape s;
    s.stored = stored_as(type);
    for (const char* att : {scale_factor_attribute, add_offset_attribute}) {
      if (!s.packed_by && has_attribute(required(name), att)) s.packed_by = att;
    }
    for (int d = 0; d < ndims; ++d) {
      char dim[NC_MAX_NAME + 1] = {};
      std::size_t length = 0;
      require_ok(lib().inq_dim(id_, dims[d], dim, &length), "the variable " + name);
      s.names.emplace_back(dim);
      s.lengths.push_back(length);
    }
    return s;
  }

  std::vector<double> values(const std::string& name, std::optional<std::size_t> state,
                             std::size_t count) const override {
    std::vector<double> v(count);
    const int var = required(name);
    if (!state) {
      require_ok(lib().get_var_double(id_, var, v.data()), "the variable " + name);
      return v;
    }
    // One state's plane along the states: its lengths are the variable's.
    const VariableShape s = shape(name);
    const std::size_t start[3] = {*state, 0, 0}, lengths[3] = {1, s.lengths[1], s.lengths[2]};
    require_ok(lib().get_vara_double(id_, var, start, lengths, v.data()), "the variable " + name);
    return v;
  }

  std::vector<int> integers(const std::string& name, std::size_t count) const override {
    std::vector<int> v(count);
    if (count > 0) require_ok(lib().get_var_int(id_, required(name), v.data()), "the variable " + name);
    return v;
  }

  // Without a _FillValue, a point never written holds its type's default
  // fill value; a netCDF-4 variable may be marked as never filled instead,
  // a netCDF-3 one cannot.
  MissingMarks missing(const std::string& name) const override {
    const int var = required(name);
    MissingMarks missing;
    if (!has_attribute(var, fill_value_attribute)) {
      int no_fill = 0;
      if (netcdf4_) require_ok(lib().inq_var_fill(id_, var, &no_fill, nullptr), "the variable " + name);
      missing.default_fill = no_fill == 0;
    }
    for (const char* att : {fill_value_attribute, missing_value_attribute}) {
      nc_type type;
      std::size_t length = 0;
      if (lib().inq_att(id_, var, att, &type, &length) != NC_NOERR || length == 0) continue;
      if (type == NC_CHAR || type == NC_STRING) continue;
      std::vector<double> v(length);
      require_ok(lib().get_att_double(id_, var, att, v.data()), "the attribute " + name + ":" + att);
      for (const double x : v) {
        if (!std::isnan(x)) missing.values.push_back(x);
      }
    }
    return missing;
  }

 private:
  void opened(int status) {
    if (status != NC_NOERR) {
      if (status == NC_ENOMEM) throw failure(resources_status, path_ + ": " + lib().strerror(status));
      throw NotDone{path_ + ": " + lib().strerror(status)};
    }
    int format = 0;
    require_ok(lib().inq_format(id_, &format), "its format");
    netcdf4_ = format == NC_FORMAT_NETCDF4 || format == NC_FORMAT_NETCDF4_CLASSIC;
  }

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

  bool has_attribute(int var, const char* att) const {
    nc_type type;
    std::size_t length = 0;
    return lib().inq_att(id_, var, att, &type, &length) == NC_NOERR;
  }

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
  std::unique_ptr<NetcdfFile> f;
  try {
    f = std::make_unique<NetcdfFile>(path);
  } catch (const NotDone& unusable) {
    throw failure(input_status, unusable.reason);
  }
  read_state(*f, fine, w_extra_value, state, a, w_extra);
}

}  // namespace regrid2x::restart
