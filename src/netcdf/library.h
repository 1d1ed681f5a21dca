// Layer netcdf: libnetcdf loaded on first use, the copy's one schema and
// a netCDF-3 header's extent; uses base, fields and output.
//
// libnetcdf, loaded when the first NetCDF copy is made rather than when
// a companion starts: with the many libraries it needs (HDF5, curl and the
// rest), loading it at the start would make every check slower and larger,
// for a copy that only --netcdf makes (and restart, which reads one).
#pragma once

#include <netcdf.h>
#include <netcdf_mem.h>

#include "output/outcome.h"

namespace regrid2x {

// The calls of the library that the copy and the way back make, as the
// library declares them.
struct NetcdfLibrary {
  decltype(&nc_create_mem) create_mem;
  decltype(&nc_create) create;
  decltype(&nc_set_fill) set_fill;
  decltype(&nc_def_dim) def_dim;
  decltype(&nc_def_var) def_var;
  decltype(&nc_def_var_deflate) def_var_deflate;
  decltype(&nc_def_var_chunking) def_var_chunking;
  decltype(&nc_set_var_chunk_cache) set_var_chunk_cache;
  decltype(&nc_put_att_text) put_att_text;
  decltype(&nc_put_att_double) put_att_double;
  decltype(&nc_enddef) enddef;
  decltype(&nc_put_vara_double) put_vara_double;
  decltype(&nc_put_vara_int) put_vara_int;
  decltype(&nc_put_vara_text) put_vara_text;
  decltype(&nc_close_memio) close_memio;
  decltype(&nc_abort) abort;
  decltype(&nc_strerror) strerror;
  decltype(&nc_open) open;
  decltype(&nc_open_mem) open_mem;
  decltype(&nc_close) close;
  decltype(&nc_inq) inq;
  decltype(&nc_inq_attname) inq_attname;
  decltype(&nc_get_att_text) get_att_text;
  decltype(&nc_inq_varid) inq_varid;
  decltype(&nc_inq_var) inq_var;
  decltype(&nc_inq_dim) inq_dim;
  decltype(&nc_get_var_double) get_var_double;
  decltype(&nc_get_vara_double) get_vara_double;
  decltype(&nc_get_var_int) get_var_int;
  decltype(&nc_get_vara_text) get_vara_text;
  decltype(&nc_inq_att) inq_att;
  decltype(&nc_get_att_double) get_att_double;
  decltype(&nc_inq_format) inq_format;
  decltype(&nc_inq_var_fill) inq_var_fill;
};

// The library, loaded by the name it was built against on first use, and
// initialised without its hidden inputs: the rc files (.ncrc, .daprc,
// .dodsrc) of the current folder and of $HOME, and $HOME/.aws/config and
// credentials, any of which a FIFO or a link to /dev/zero under that name
// (in a shared folder, say) would make it wait on or read for ever.  It
// reads none of them: NCRCENV_IGNORE keeps it from the rc files, and HOME
// names an empty private folder while it initialises.  Raises a NotDone
// ("cannot load libnetcdf: REASON") when it cannot be loaded.  Every program of the project that loads the
// library loads it here.
const NetcdfLibrary& netcdf_library();

}  // namespace regrid2x
