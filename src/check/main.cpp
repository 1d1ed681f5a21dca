// regrid2x-check: whether a fine state is exactly regrid2x's output of its
// coarse state, and what the regrid did, in figures.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "base/fail.h"
#include "check/figures.h"
#include "check/finestate.h"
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
  read_coarse_state(coarse, a, OpenFor::Inspection);
  refuse_inputs_as_outputs(coarse.F, coarse.U, coarse.W, fine.F, fine.U, fine.W);
  regrid_state(a);

  FineState found;
  Report report;
  report.state = state_of(coarse.F);
  report.coarse = {coarse.F.filename(), coarse.U.filename(), coarse.W.filename()};
  report.files = read_and_compare_fine_state(fine, a, found);
  report.figures = compute_figures(a, found);

  print(options.json ? json_text(report) : table_text(report));
  if (!options.png.empty()) {
    // A picture must never cost an input.
    const NameField* taken = same_file_among(options.png, {&coarse.F, &coarse.U, &coarse.W, &fine.F, &fine.U, &fine.W});
    const std::string problem = taken != nullptr
                                    ? "it is the state's file " + taken->filename()
                                    : draw_picture(options.png, {a, found, report.figures, title_of(report)});
    if (!problem.empty()) {
      std::fprintf(stderr, "regrid2x-check: cannot write the picture %s: %s\n", options.png.c_str(), problem.c_str());
      return 3;
    }
  }
  return report.identical() ? 0 : 1;
}
