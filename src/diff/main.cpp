// regrid2x-diff: two states compared field by field, with tolerances and
// the place of the largest difference.
#include <array>
#include <csignal>
#include <new>
#include <string>

#include "base/fail.h"
#include "base/posix.h"
#include "base/stdstreams.h"
#include "diff/comparison.h"
#include "diff/diffnetcdf.h"
#include "diff/diffpicture.h"
#include "diff/options.h"
#include "diff/report.h"
#include "diff/state.h"
#include "diff/statuses.h"
#include "digest/fingerprint.h"
#include "io/files/nameguard.h"
#include "output/outcome.h"
#include "report/readerfault.h"
#include "report/reporter.h"
#include "report/standard.h"

namespace {

using namespace regrid2x;
using namespace regrid2x::diff;

constexpr const char* program = "regrid2x-diff";

// An output must never cost a state: nothing is written over one of the
// six files compared, nor over the two states' files on the other grid
// (a/f123 beside a/f123hr), which the simulation may hold no other copy of.
Outcome off_the_states(const std::string& path, const std::array<std::string, 3>& a,
                       const std::array<std::string, 3>& b, bool fine) {
  const std::array<std::string, 3> a_other = other_grid_paths(a, fine), b_other = other_grid_paths(b, fine);
  for (const auto* paths : {&a, &b, &a_other, &b_other}) {
    for (const std::string& p : *paths) {
      if (same_file(p.c_str(), path.c_str())) return Outcome::failed("it is the state's file " + p);
    }
  }
  return {};
}

int run_diff(int argc, char** argv, Reporter& reporter) {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  const DiffCommand command = parse_diff_command(argc, argv);
  if (command.text) {
    print(*command.text);
    return 0;
  }
  const DiffOptions& o = command.options;
  reporter = Reporter(o.json ? diff_failure_json : nullptr);
  open_closed_standard_descriptors();

  // The two states' files, of one grid.
  std::array<std::string, 3> a_paths, b_paths;
  bool a_fine = false, b_fine = false;
  std::string why;
  if (!state_paths(o.a, a_paths, a_fine, why) || !state_paths(o.b, b_paths, b_fine, why)) throw usage_failure(why);
  if (a_fine != b_fine) {
    throw usage_failure("'" + o.a + "' is a " + (a_fine ? "fine" : "coarse") + " state and '" + o.b + "' a " +
                        (b_fine ? "fine" : "coarse") + " one: compare two states of one grid");
  }
  if (!o.png.empty() && !o.netcdf.empty() && writes_one_file(o.png, o.netcdf)) {
    throw usage_failure("the picture and the NetCDF file would be one file, '" + o.netcdf + "'");
  }
  // The six files' fingerprints, taken as they are read, when the JSON or
  // the NetCDF file holds them; a libcrypto without SHA-256 is said before
  // anything is read.
  const bool fingerprints = o.json || !o.netcdf.empty();
  if (fingerprints) {
    if (const Outcome sha256 = sha256_available(); !sha256.done()) throw failure(digest_status, sha256.reason());
  }
  DiffState a, b;
  TextsDiffering texts;
  TextComparisons files;
  StateDigests digests;
  read_diff_states(a_paths, b_paths, a_fine, a, b, texts, files, fingerprints ? &digests : nullptr);
  const DiffResult result = compare_states(a, b, texts, files, {o.a, o.b, a_paths, b_paths}, {o.abs, o.rel},
                                           !o.png.empty() || !o.netcdf.empty(), fingerprints ? &digests : nullptr);

  int status = result.verdict == DiffVerdict::Different ? different_status : alike_status;
  if (!o.json) print(diff_table(result));
  // Each output after the report; one that fails says why on one line.
  std::string diagnostic;
  const auto write = [&](const char* what, const std::string& path, auto render) {
    if (path.empty()) return;
    Outcome outcome = off_the_states(path, a_paths, b_paths, a_fine);
    if (outcome.done()) outcome = render(path);
    if (outcome.done()) return;
    const int ended = outcome.lacks_resources() ? memory_status : output_status;
    const Failure failed =
        failure(ended, std::string("cannot write the ") + what + " " + path + ": " + outcome.reason());
    Reporter::say(failed);
    diagnostic += failed.diagnostic;
    status = std::max(status, ended);
  };
  write("picture", o.png, [&](const std::string& path) { return draw_diff_picture(path, result); });
  write("NetCDF file", o.netcdf, [&](const std::string& path) { return write_diff_netcdf(path, result, o.format); });
  if (!diagnostic.empty()) diagnostic.pop_back();  // the last line feed
  if (o.json) print(diff_json(result, status, diagnostic));
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  set_program_name(program);
  Reporter reporter(json_asked(argc, argv) ? diff_failure_json : nullptr);
  const ReaderFaultsThrown faults;
  // Memory that cannot be had ends the run as regrid2x's does, with its
  // line (and its object), once what was held has been let go.
  try {
    return run_diff(argc, argv, reporter);
  } catch (const Failure& failed) {
    return reporter.end_with(failed);
  } catch (const std::bad_alloc&) {
    return reporter.end_with(regrid2x_failure(Error::NoMemory));
  }
}
