#include "restart/run.h"

#include <array>
#include <string>

#include "base/fail.h"
#include "base/stdstreams.h"
#include "driver/steps.h"
#include "fields/fields.h"
#include "fields/statefiles.h"
#include "io/files/nameguard.h"
#include "output/outcome.h"
#include "report/standard.h"
#include "restart/netcdfstate.h"
#include "restart/options.h"
#include "restart/statuses.h"
#include "rung/writestate.h"

namespace regrid2x::restart {
namespace {

// Before anything is read: the three names and the NetCDF file refused
// when they lead to one another, as regrid2x refuses two names for one
// file, and (without --force) a file of the state that exists.  Throws the
// refusal.
void refuse_names(const RestartOptions& o, const std::array<std::string, 3>& names, const StateNames& state) {
  refuse_one_file_for_two_names(names);
  if (const NameField* same = same_file_among(o.file, {&state.F, &state.U, &state.W})) {
    throw nothing_written(same->filename(), "it is the NetCDF file " + o.file + " under another name");
  }
  refuse_existing_files(names, o.force);
}

}  // namespace

int run_restart(const RestartOptions& o) {
  // No floating-point mode of a run: a float in the file is widened
  // exactly, even one below the normal range.

  const auto [N1, N2, N3] = o.digits;
  const StateNames state = name_state(StateId{{N1, N2, N3}, o.fine ? Grid::Fine : Grid::Coarse});
  const std::array<std::string, 3> names = {state.F.filename(), state.U.filename(), state.W.filename()};
  refuse_names(o, names, state);

  Fields a;
  FieldArray w_extra;
  read_netcdf_state(o.file, o.fine, o.w_extra, o.state, a, w_extra);
  write_state(names, o.fine, o.force, a, w_extra);
  return written_status;
}

}  // namespace regrid2x::restart
