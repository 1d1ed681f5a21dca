#include "netcdf/library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace regrid2x {
namespace {

template <class Call>
void bind(void* library, Call& call, const char* name) {
  call = reinterpret_cast<Call>(::dlsym(library, name));
  if (call == nullptr) {
    throw NotDone{std::string("cannot load libnetcdf: " REGRID2X_NETCDF_SONAME " has no ") + name, true};
  }
}

// While it lives: NCRCENV_IGNORE set, and HOME an empty folder of the
// user's own; both put back as they were after it.
class WithoutHiddenInputs {
 public:
  WithoutHiddenInputs() : home_(saved("HOME")), ignore_(saved("NCRCENV_IGNORE")) {
    const char* tmp = std::getenv("TMPDIR");
    folder_ = std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/regrid2x-home.XXXXXX";
    if (::mkdtemp(folder_.data()) == nullptr) {
      throw NotDone{
          std::string("cannot load libnetcdf: cannot make an empty folder for its start: ") + std::strerror(errno),
          true};
    }
    ::setenv("HOME", folder_.c_str(), 1);
    ::setenv("NCRCENV_IGNORE", "1", 1);
  }
  ~WithoutHiddenInputs() {
    restore("HOME", home_);
    restore("NCRCENV_IGNORE", ignore_);
    (void)::rmdir(folder_.c_str());
  }
  WithoutHiddenInputs(const WithoutHiddenInputs&) = delete;
  WithoutHiddenInputs& operator=(const WithoutHiddenInputs&) = delete;

 private:
  // An empty optional means the variable was not set, so restore unsets it instead of leaving it
  // as an empty string.
  static std::optional<std::string> saved(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::optional<std::string>(v) : std::nullopt;
  }
  static void restore(const char* name, const std::optional<std::string>& v) {
    if (v) {
      ::setenv(name, v->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::optional<std::string> home_, ignore_;
  std::string folder_;
};

NetcdfLibrary load() {
  const WithoutHiddenInputs guarded;
  // Kept loaded until the program ends.
  void* const library = ::dlopen(REGRID2X_NETCDF_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) throw NotDone{std::string("cannot load libnetcdf: ") + ::dlerror(), true};
  // HDF5, which libnetcdf loaded, frees what it holds at the program's
  // exit; after an allocation of its own failed, its state is such that
  // that clean-up crashes (a run that failed to write a netCDF-4 file
  // under ulimit -v ended in SIGSEGV).  The files are closed before, so
  // its clean-up is not run: the system takes the memory back.
  if (auto* dont_atexit = reinterpret_cast<int (*)()>(::dlsym(library, "H5dont_atexit"))) (void)dont_atexit();
  NetcdfLibrary nc{};
  bind(library, nc.create_mem, "nc_create_mem");
  bind(library, nc.create, "nc_create");
  bind(library, nc.set_fill, "nc_set_fill");
  bind(library, nc.def_dim, "nc_def_dim");
  bind(library, nc.def_var, "nc_def_var");
  bind(library, nc.def_var_deflate, "nc_def_var_deflate");
  bind(library, nc.def_var_chunking, "nc_def_var_chunking");
  bind(library, nc.set_var_chunk_cache, "nc_set_var_chunk_cache");
  bind(library, nc.put_att_text, "nc_put_att_text");
  bind(library, nc.put_att_double, "nc_put_att_double");
  bind(library, nc.enddef, "nc_enddef");
  bind(library, nc.put_vara_double, "nc_put_vara_double");
  bind(library, nc.put_vara_int, "nc_put_vara_int");
  bind(library, nc.put_vara_text, "nc_put_vara_text");
  bind(library, nc.close_memio, "nc_close_memio");
  bind(library, nc.abort, "nc_abort");
  bind(library, nc.strerror, "nc_strerror");
  bind(library, nc.open, "nc_open");
  bind(library, nc.open_mem, "nc_open_mem");
  bind(library, nc.close, "nc_close");
  bind(library, nc.inq, "nc_inq");
  bind(library, nc.inq_attname, "nc_inq_attname");
  bind(library, nc.get_att_text, "nc_get_att_text");
  bind(library, nc.inq_varid, "nc_inq_varid");
  bind(library, nc.inq_var, "nc_inq_var");
  bind(library, nc.inq_dim, "nc_inq_dim");
  bind(library, nc.get_var_double, "nc_get_var_double");
  bind(library, nc.get_vara_double, "nc_get_vara_double");
  bind(library, nc.get_var_int, "nc_get_var_int");
  bind(library, nc.get_vara_text, "nc_get_vara_text");
  bind(library, nc.inq_att, "nc_inq_att");
  bind(library, nc.get_att_double, "nc_get_att_double");
  bind(library, nc.inq_format, "nc_inq_format");
  bind(library, nc.inq_var_fill, "nc_inq_var_fill");
  // The library reads its configuration when it initialises, here.
  decltype(&nc_initialize) initialize = nullptr;
  bind(library, initialize, "nc_initialize");
  if (const int status = initialize(); status != NC_NOERR) {
    throw NotDone{std::string("cannot load libnetcdf: ") + nc.strerror(status), status == NC_ENOMEM};
  }
  return nc;
}

}  // namespace

const NetcdfLibrary& netcdf_library() {
  // A load that throws leaves the static uninitialised, so the next call tries again; one that
  // succeeds serves every later call.
  static const NetcdfLibrary nc = load();
  return nc;
}

}  // namespace regrid2x
