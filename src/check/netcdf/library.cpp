/*
 * Loads the NetCDF library at run time and hands out its functions through one table of pointers.
 * The first call of netcdf_library does the work, and a library or function that is lacking ends
 * it with a Failure.
 */
#include "check/netcdf/library.h"

#include <dlfcn.h>

#include <string>

namespace regrid2x::check {
namespace {

template <class Call>
void bind(void* library, Call& call, const char* name) {
  // dlsym knows no types: the member's declared type alone decides how the function is called, so
  // it must match the library's own signature.
  call = reinterpret_cast<Call>(::dlsym(library, name));
  if (call == nullptr) throw Failure{std::string(REGRID2X_NETCDF_SONAME " has no ") + name};
}

NetcdfLibrary load() {
  // Kept loaded until the program ends.
  void* const library = ::dlopen(REGRID2X_NETCDF_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) throw Failure{std::string("cannot load ") + ::dlerror()};
  NetcdfLibrary nc{};
  bind(library, nc.create_mem, "nc_create_mem");
  bind(library, nc.set_fill, "nc_set_fill");
  bind(library, nc.def_dim, "nc_def_dim");
  bind(library, nc.def_var, "nc_def_var");
  bind(library, nc.put_att_text, "nc_put_att_text");
  bind(library, nc.enddef, "nc_enddef");
  bind(library, nc.put_vara_double, "nc_put_vara_double");
  bind(library, nc.close_memio, "nc_close_memio");
  bind(library, nc.abort, "nc_abort");
  bind(library, nc.strerror, "nc_strerror");
  return nc;
}

}  // namespace

const NetcdfLibrary& netcdf_library() {
  // Later calls reuse the table; if load throws, nothing is kept and the next call tries again.
  static const NetcdfLibrary nc = load();
  return nc;
}

}  // namespace regrid2x::check
