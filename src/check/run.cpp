#include "check/run.h"

#include <string>
#include <vector>

#include "base/fpmode.h"
#include "base/stdstreams.h"
#include "check/copy/netcdfcopy.h"
#include "check/json/json.h"
#include "check/options.h"
#include "check/picture/checkpicture.h"
#include "check/result/check.h"
#include "check/statuses.h"
#include "check/table/table.h"
#include "digest/fingerprint.h"
#include "driver/steps.h"
#include "fields/fields.h"
#include "output/afterreport.h"
#include "output/outcome.h"
#include "output/stateguard.h"
#include "report/standard.h"

namespace regrid2x::check {
namespace {

// The files a check reads, which no output may take.
std::vector<std::string> files_read(const StateNames& coarse, const StateNames& fine) {
  std::vector<std::string> read;
  for (const StateNames* names : {&coarse, &fine}) {
    for (const NameField* n : {&names->F, &names->U, &names->W}) read.push_back(n->filename());
  }
  return read;
}

// The arrays that a check reads into and computes from, which its result
// refers to.
struct CheckedState {
  Fields a;
  FieldArray w_extra;
  FineState fine;
};

// The check of the state of the digits, its files' fingerprints taken when
// asked (a libcrypto without SHA-256 said before anything is read), read
// whole for outputs when asked.  Throws the check's Failure.
CheckResult check_digits(const std::array<std::int32_t, 3>& digits, const std::optional<GridCells>& grid,
                         CheckedState& s, bool fingerprints, bool outputs_asked) {
  if (fingerprints) {
    if (const Outcome sha256 = sha256_available(); !sha256.done()) throw failure(output_status, sha256.reason());
  }
  const StateNames coarse = name_state(StateId{digits});
  const StateNames fine = name_state(StateId{digits, Grid::Fine});
  return check_state(digits, grid, coarse, fine, s.a, s.w_extra, s.fine, fingerprints, outputs_asked);
}

}  // namespace

int run_check(const CheckOptions& options) {
  const auto [N1, N2, N3] = options.digits;
  const StateNames coarse = name_state(StateId{{N1, N2, N3}});
  const StateNames fine = name_state(StateId{{N1, N2, N3}, Grid::Fine});
  // An output never takes a state's file, nor one that is read.
  guard_output("picture", options.png, files_read(coarse, fine), output_status);
  guard_output("NetCDF file", options.netcdf, files_read(coarse, fine), output_status);
  // The six files' fingerprints, taken as they are read, when the JSON or
  // the NetCDF copy holds them.  A state that was not read whole is not
  // drawn or copied: its fields hold only what was read.
  CheckedState state;
  const CheckResult result = check_digits(options.digits, options.grid, state, options.json || !options.netcdf.empty(),
                                          !options.png.empty() || !options.netcdf.empty());

  int status = result.identical() ? identical_status : differs_status;
  if (!options.json) print(table_text(result));
  // Each output after the report; one that fails says why on one line.
  OutputsAfterReport outputs(status);
  if (result.read_whole()) {
    outputs.write("picture", options.png, [&](const std::string& path) { return draw_picture(path, result); });
    outputs.write("NetCDF file", options.netcdf,
                  [&](const std::string& path) { return write_netcdf_copy(path, result, options.format); });
  }
  status = outputs.status();
  // The JSON object last, so that it holds the outputs' outcome too.
  if (options.json) print(json_text(result, status, outputs.diagnostic()));
  return status;
}

json check_object_of(const std::array<std::int32_t, 3>& digits) {
  const FlushToZero mode;  // the regrid must be regrid2x's to the bit
  CheckedState state;
  const CheckResult result = check_digits(digits, std::nullopt, state, true, false);
  return check_object(result, result.identical() ? identical_status : differs_status, "");
}

}  // namespace regrid2x::check
