/*
 * Turns parsed options into one exported file: it gathers the digits and file names of the states,
 * checks the output path against the files to be read, makes sure that SHA-256 can be had, and
 * only then calls write_export. A failed digest check or write is thrown, so the one status
 * returned is written_status.
 */
#include "export/run.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/fail.h"
#include "base/fpmode.h"
#include "base/stdstreams.h"
#include "digest/fingerprint.h"
#include "driver/steps.h"
#include "export/exportfile.h"
#include "export/options.h"
#include "export/savedstate.h"
#include "export/statuses.h"
#include "output/outcome.h"
#include "output/stateguard.h"
#include "report/standard.h"

namespace regrid2x::exporter {

int run_export(const ExportOptions& o) {
  std::vector<NamedState> states;
  std::vector<std::string> read;
  for (const auto& [N1, N2, N3] : o.states) {
    states.push_back({{N1, N2, N3}, name_state(StateId{{N1, N2, N3}, o.fine ? Grid::Fine : Grid::Coarse})});
    // The reference points into the vector and holds only until the next push_back.
    const StateNames& names = states.back().names;
    for (const NameField* n : {&names.F, &names.U, &names.W}) read.push_back(n->filename());
  }
  // The output never takes a state's file, nor one that is read.
  guard_output("NetCDF file", o.file, read, output_status);
  if (const Outcome sha256 = sha256_available(); !sha256.done()) throw failure(output_status, sha256.reason());
  const Outcome written = write_export(o.file, o.format, o.fine, states, o.grid);
  if (!written.done()) throw failure_of(written, "cannot write the NetCDF file " + o.file);
  return written_status;
}

}  // namespace regrid2x::exporter
