#include "refine/run.h"

#include <array>
#include <string>

#include "base/stateid.h"
#include "driver/steps.h"
#include "fields/fields.h"
#include "refine/statuses.h"
#include "rung/readstate.h"
#include "rung/writestate.h"

namespace regrid2x::refine {
namespace {

std::array<std::string, 3> paths_in(const std::string& folder, const StateId& state) {
  std::array<std::string, 3> paths = state.file_names();
  if (folder.empty()) return paths;
  for (std::string& p : paths) p = folder + "/" + p;
  return paths;
}

}  // namespace

int run_refine(const RefineOptions& o) {
  const StateId state{o.digits, o.fine ? Grid::Fine : Grid::Coarse};
  const std::array<std::string, 3> read = state.file_names();
  const std::array<std::string, 3> written = paths_in(o.folder, state.on(Grid::Fine));
  refuse_outputs(read, written, o.force);

  Fields a;
  (void)read_state_files(read, {.fine_names = o.fine, .asked = o.grid, .refuse = refuse_the_top}, a);
  regrid_state(a);
  write_state(written, o.exact_text ? StateText::fine_exact : StateText::fine, o.force, a, FieldArray());
  return written_status;
}

}  // namespace regrid2x::refine
