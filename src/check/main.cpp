// regrid2x-check: whether a fine state is exactly regrid2x's output of its
// coarse state, and what the regrid did, in figures.
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/fail.h"
#include "check/figures.h"
#include "check/finestate.h"
#include "check/fingerprint.h"
#include "check/netcdf.h"
#include "check/options.h"
#include "check/picture.h"
#include "check/report.h"
#include "check/verify.h"
#include "driver/fpmode.h"
#include "driver/stdstreams.h"
#include "driver/steps.h"
#include "fields/fields.h"
#include "io/notinput.h"

namespace {

using namespace regrid2x;
using namespace regrid2x::check;

// The digit characters of a name, trailing blanks dropped.
std::string state_of(const NameField& name) {
  std::string s(name.field().substr(1, 3));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The picture's title: the state and the report's verdict.
std::string title_of(const Report& r) { return "regrid2x-check: state \"" + r.state + "\", " + verdict(r); }

// The command that makes the NetCDF copy, as its history attribute gives
// it: names bare, and no date, so that the copy is the same on every run.
std::string history_of(const Options& o) {
  std::string h = "regrid2x-check --netcdf " + o.netcdf.substr(o.netcdf.rfind('/') + 1);
  for (const std::int32_t d : o.digits) {
    h += ' ';
    h += static_cast<char>('0' + d);
  }
  return h;
}

void print(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    fail(Error::WriteError, stdout_unit, "stdout");
  }
}

}  // namespace

int main(int argc, char** argv) {
  set_program_name("regrid2x-check");
  // A report or the help to a closed pipe, or a picture beyond a file-size
  // limit, is a failed write, reported, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  const Options options = parse_options(argc, argv);
  set_flush_to_zero();  // the regrid must be regrid2x's to the bit
  open_closed_standard_descriptors();

  Fields a;
  allocfields(a);
  const auto [N1, N2, N3] = options.digits;
  const StateNames coarse = name_state(N1, N2, N3, "");
  const StateNames fine = name_state(N1, N2, N3, "hr");
  // The six files' fingerprints, taken as they are read, when the JSON or
  // the NetCDF copy holds them.
  std::vector<Fingerprint> prints(options.json || !options.netcdf.empty() ? 6 : 0);
  std::array<ByteTap*, 3> coarse_taps{}, fine_taps{};
  for (std::size_t n = 0; n < prints.size(); ++n) (n < 3 ? coarse_taps[n] : fine_taps[n - 3]) = &prints[n];
  read_coarse_state(coarse, a, OpenFor::Inspection, coarse_taps);
  refuse_inputs_as_outputs(coarse.F, coarse.U, coarse.W, fine.F, fine.U, fine.W);
  regrid_state(a);

  FineState found;
  Report report;
  report.state = state_of(coarse.F);
  report.coarse = {coarse.F.filename(), coarse.U.filename(), coarse.W.filename()};
  report.files = read_and_compare_fine_state(fine, a, found, fine_taps);
  for (std::size_t n = 0; n < prints.size(); ++n) report.sha256[n] = prints[n].hex();
  report.figures = compute_figures(a, found);

  print(options.json ? json_text(report) : table_text(report));
  // An output must never cost an input: none is written over one of the
  // state's files.
  const auto state_file = [&](const std::string& path) -> std::string {
    const NameField* taken = same_file_among(path, {&coarse.F, &coarse.U, &coarse.W, &fine.F, &fine.U, &fine.W});
    return taken != nullptr ? "it is the state's file " + taken->filename() : "";
  };
  int status = report.identical() ? 0 : 1;
  const auto refused = [&](const char* what, const std::string& path, const std::string& problem) {
    std::fprintf(stderr, "regrid2x-check: cannot write the %s %s: %s\n", what, path.c_str(), problem.c_str());
    status = 3;
  };
  if (!options.png.empty()) {
    std::string problem = state_file(options.png);
    if (problem.empty()) problem = draw_picture(options.png, {a, found, report.figures, title_of(report)});
    if (!problem.empty()) refused("picture", options.png, problem);
  }
  if (!options.netcdf.empty()) {
    std::string problem = state_file(options.netcdf);
    if (problem.empty())
      problem = write_netcdf(options.netcdf, {a, found, report.figures, report, history_of(options)});
    if (!problem.empty()) refused("NetCDF file", options.netcdf, problem);
  }
  return status;
}
