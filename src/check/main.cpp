// regrid2x-check: whether a fine state is exactly regrid2x's output of its
// coarse state, and what the regrid did, in figures.  One check computes one
// result; the table or the JSON object, the picture and the NetCDF copy
// render it.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>

#include "base/fail.h"
#include "base/fpmode.h"
#include "base/stdstreams.h"
#include "check/json/json.h"
#include "check/netcdf/copy.h"
#include "check/options.h"
#include "check/output/outcome.h"
#include "check/picture/picture.h"
#include "check/result/check.h"
#include "check/table/table.h"
#include "driver/steps.h"
#include "fields/fields.h"
#include "io/files/nameguard.h"

namespace {

using namespace regrid2x;
using namespace regrid2x::check;

constexpr const char* program = "regrid2x-check";

// The statuses of the check's own failures; a file that cannot be read ends
// the check with regrid2x's diagnostic and status.
constexpr int usage_status = 2;
constexpr int output_status = 3;

void print(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    fail(Error::WriteError, stdout_unit, "stdout");
  }
}

// An output must never cost an input: none is written over one of the
// state's files.
Outcome off_the_state(const std::string& path, const StateNames& coarse, const StateNames& fine) {
  const NameField* taken = same_file_among(path, {&coarse.F, &coarse.U, &coarse.W, &fine.F, &fine.U, &fine.W});
  if (taken != nullptr) return Outcome::failed("it is the state's file " + taken->filename());
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  set_program_name(program);
  // A report or the help to a closed pipe, or a picture beyond a file-size
  // limit, is a failed write, reported, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  const CommandLine command = parse_command_line(argc, argv);
  if (command.ask == CommandLine::Ask::Print) {
    print(command.text);
    return 0;
  }
  if (command.ask == CommandLine::Ask::UsageError) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program, command.text.c_str(), program);
    return usage_status;
  }
  const Options& options = command.options;
  set_flush_to_zero();  // the regrid must be regrid2x's to the bit
  open_closed_standard_descriptors();

  Fields a;
  allocfields(a);
  const auto [N1, N2, N3] = options.digits;
  const StateNames coarse = name_state(N1, N2, N3, "");
  const StateNames fine = name_state(N1, N2, N3, "hr");
  FineState fine_state;
  // The six files' fingerprints, taken as they are read, when the JSON or
  // the NetCDF copy holds them.
  const CheckResult result =
      check_state(options.digits, coarse, fine, a, fine_state, options.json || !options.netcdf.empty());

  print(options.json ? json_text(result) : table_text(result));
  int status = result.identical() ? 0 : 1;
  // Each output after the report; one that fails says why on one line.
  const auto write = [&](const char* what, const std::string& path, auto render) {
    if (path.empty()) return;
    Outcome outcome = off_the_state(path, coarse, fine);
    if (outcome.done()) outcome = render(path, result);
    if (outcome.done()) return;
    std::fprintf(stderr, "%s: cannot write the %s %s: %s\n", program, what, path.c_str(), outcome.reason().c_str());
    status = std::max(status, output_status);
  };
  write("picture", options.png, draw_picture);
  write("NetCDF file", options.netcdf, write_netcdf_copy);
  return status;
}
