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

// The files the diff reads, and each state's files on the other grid of
// its names (a/f123 beside a/f123hr), which the simulation may hold no
// other copy of: no output takes one.
std::vector<std::string> files_kept(const std::vector<DiffInput>& inputs) {
  std::vector<std::string> kept;
  for (const DiffInput& in : inputs) {
    for (const auto& paths : {in.paths, other_grid_paths(in.paths, in.fine)}) {
      kept.insert(kept.end(), paths.begin(), paths.end());
    }
  }
  return kept;
}

// The states asked: their files and names, and the grid given for each.
std::vector<DiffInput> inputs_of(const DiffOptions& o) {
  std::vector<DiffInput> inputs;
  for (const std::string* name : {&o.a, &o.b, &o.c}) {
    if (name->empty() && name == &o.c) break;
    DiffInput in;
    in.name = *name;
    std::string why;
    if (!state_paths(*name, in.paths, in.fine, why)) throw usage_failure(why);
    if (!o.grids.empty()) in.asked = o.grids[o.grids.size() == 1 ? 0 : inputs.size()];
    inputs.push_back(std::move(in));
  }
  return inputs;
}

}  // namespace

ComparedStates compare_asked(const DiffOptions& o, bool outputs) {
  ComparedStates c;
  c.inputs = inputs_of(o);
  guard_output("picture", o.png, files_kept(c.inputs), output_status);
  guard_output("NetCDF file", o.netcdf, files_kept(c.inputs), output_status);
  // The files' fingerprints, taken as they are read, when the JSON or the
  // NetCDF file holds them; a libcrypto without SHA-256 is said before
  // anything is read.
  const bool fingerprints = o.json || !o.netcdf.empty();
  if (fingerprints) {
    if (const Outcome sha256 = sha256_available(); !sha256.done()) throw failure(output_status, sha256.reason());
  }
  std::vector<DiffState> states;
  TextsDiffering texts;
  TextComparisons files;
  StateDigests digests;
  OnOneGrid one_grid;
  one_grid.texts_compared = read_diff_states(c.inputs, states, texts, files, fingerprints ? &digests : nullptr);
  one_grid.grid = compared_grid(c.inputs, states);
  one_grid.coarsened = coarsen_to(one_grid.grid, states);
  c.result = compare_states(c.inputs, states, texts, files, one_grid, {o.abs, o.rel}, outputs,
                            fingerprints ? &digests : nullptr);
  c.result.asked_grids = o.grids;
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
