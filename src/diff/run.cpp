#include "diff/run.h"

#include <array>
#include <string>
#include <vector>

#include "base/posix.h"
#include "base/stdstreams.h"
#include "diff/copy/diffnetcdf.h"
#include "diff/json/json.h"
#include "diff/options.h"
#include "diff/picture/diffpicture.h"
#include "diff/result/comparison.h"
#include "diff/result/state.h"
#include "diff/statuses.h"
#include "diff/table/table.h"
#include "digest/fingerprint.h"
#include "output/afterreport.h"
#include "output/outcome.h"
#include "output/stateguard.h"
#include "report/standard.h"

namespace regrid2x::diff {
namespace {

// The files the diff reads, and the two states' files on the other grid
// (a/f123 beside a/f123hr), which the simulation may hold no other copy
// of: no output takes one.
std::vector<std::string> files_kept(const std::array<std::string, 3>& a, const std::array<std::string, 3>& b,
                                    bool fine) {
  std::vector<std::string> kept;
  for (const auto& paths : {a, b, other_grid_paths(a, fine), other_grid_paths(b, fine)}) {
    kept.insert(kept.end(), paths.begin(), paths.end());
  }
  return kept;
}

}  // namespace

ComparedStates compare_asked(const DiffOptions& o, bool outputs) {
  ComparedStates c;
  // The two states' files, of one grid.
  bool a_fine = false, b_fine = false;
  std::string why;
  if (!state_paths(o.a, c.a_paths, a_fine, why) || !state_paths(o.b, c.b_paths, b_fine, why)) {
    throw usage_failure(why);
  }
  if (a_fine != b_fine) {
    throw usage_failure("'" + o.a + "' is a " + (a_fine ? "fine" : "coarse") + " state and '" + o.b + "' a " +
                        (b_fine ? "fine" : "coarse") + " one: compare two states of one grid");
  }
  guard_output("picture", o.png, files_kept(c.a_paths, c.b_paths, a_fine), output_status);
  guard_output("NetCDF file", o.netcdf, files_kept(c.a_paths, c.b_paths, a_fine), output_status);
  // The six files' fingerprints, taken as they are read, when the JSON or
  // the NetCDF file holds them; a libcrypto without SHA-256 is said before
  // anything is read.
  const bool fingerprints = o.json || !o.netcdf.empty();
  if (fingerprints) {
    if (const Outcome sha256 = sha256_available(); !sha256.done()) throw failure(output_status, sha256.reason());
  }
  DiffState a, b;
  TextsDiffering texts;
  TextComparisons files;
  StateDigests digests;
  read_diff_states(c.a_paths, c.b_paths, a_fine, a, b, texts, files, fingerprints ? &digests : nullptr);
  c.result = compare_states(a, b, texts, files, {o.a, o.b, c.a_paths, c.b_paths}, {o.abs, o.rel}, outputs,
                            fingerprints ? &digests : nullptr);
  return c;
}

int verdict_status(const DiffResult& result) {
  return result.verdict == DiffVerdict::Different ? different_status : alike_status;
}

int run_diff(const DiffOptions& o) {
  const ComparedStates compared = compare_asked(o, !o.png.empty() || !o.netcdf.empty());
  const DiffResult& result = compared.result;

  int status = verdict_status(result);
  if (!o.json) print(diff_table(result));
  // Each output after the report; one that fails says why on one line.
  OutputsAfterReport outputs(status);
  outputs.write("picture", o.png, [&](const std::string& path) { return draw_diff_picture(path, result); });
  outputs.write("NetCDF file", o.netcdf,
                [&](const std::string& path) { return write_diff_netcdf(path, result, o.format); });
  status = outputs.status();
  if (o.json) print(diff_json(result, status, outputs.diagnostic()));
  return status;
}

}  // namespace regrid2x::diff
