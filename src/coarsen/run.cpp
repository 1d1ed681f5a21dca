/*
 * Reads a state, takes the means of its fields onto the grid of half the resolution and writes the
 * three files, in that order, so a failed read leaves nothing written.
 */
#include "coarsen/run.h"

#include <array>
#include <span>
#include <string>

#include "base/stateid.h"
#include "coarsen/statuses.h"
#include "fields/fields.h"
#include "fields/statefiles.h"
#include "grid/makegrids.h"
#include "rung/coarsen.h"
#include "rung/readstate.h"
#include "rung/writestate.h"

namespace regrid2x::coarsen {
int run_coarsen(const CoarsenOptions& o) {
  const StateId state{o.digits, o.fine ? Grid::Fine : Grid::Coarse};
  const std::array<std::string, 3> read = state.file_names();
  // Coarse names even with --fine: u123hr is read and half/u123 written.
  std::array<std::string, 3> written = state.on(Grid::Coarse).file_names();
  for (std::string& p : written) p.insert(0, o.folder + "/");
  // Done before the reading, so that a refused output costs no work.
  refuse_outputs(read, written, o.force);

  // The state on its grid, and the arrays of the grid of half its
  // resolution with that grid's coordinates.
  Fields fine;
  const GridTaken taken = read_state_files(
      read, {.fine_names = o.fine, .asked = o.grid, .refuse = refuse_the_bottom, .fine_arrays = false}, fine);
  Fields coarse;
  allocfields(coarse, taken.grid.halved(), false);
  makegrids(coarse.X, coarse.Z, coarse.X_U, coarse.Z_W, coarse.X2, coarse.Z2, coarse.X_U2, coarse.Z_W2);
  for (const StateField f : state_fields) {
    coarsen_field(coarse_field(fine, f), file_of(f).staggering, coarse_field(coarse, f));
  }
  FieldArray w_extra = field_array(taken.grid.halved(), Staggering::W);
  // One value for the whole array, shaped like W so that each W line finds its own.
  for (double& v : std::span(w_extra.data(), w_extra.size())) v = o.w_extra;
  write_state(written, StateText::coarse, o.force, coarse, w_extra);
  return written_status;
}

}  // namespace regrid2x::coarsen
