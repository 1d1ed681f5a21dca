// regrid2x-restart: the files of a state written back from a NetCDF file,
// so that the simulation can go on from a state edited in xarray or from a
// copy that regrid2x-check made.
#include <sys/stat.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "base/fail.h"
#include "base/stdstreams.h"
#include "check/output/outcome.h"
#include "check/output/outputfile.h"
#include "check/output/standard.h"
#include "check/restart/copystate.h"
#include "check/restart/options.h"
#include "check/restart/statetext.h"
#include "driver/steps.h"
#include "fields/fields.h"
#include "fields/statefiles.h"
#include "io/files/nameguard.h"
#include "io/text/finetext.h"

namespace {

using namespace regrid2x;
using namespace regrid2x::check;

constexpr const char* program = "regrid2x-restart";

// The statuses: 0 written, 2 a usage error, and these.
constexpr int output_status = 3;  // a file that cannot be written
constexpr int input_status = 4;   // an input that cannot be used
constexpr int exists_status = 5;  // a file of the state that exists, without --force

int failed(int status, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", program, what.c_str());
  return status;
}

// Before anything is read: the three names, the NetCDF file and the names
// that lead to one another, refused as regrid2x refuses two names for one
// file, and (without --force) a file of the state that exists.  0 or the
// status of the refusal.
int refused_names(const RestartOptions& o, const std::array<std::string, 3>& names, const StateNames& state) {
  for (std::size_t n = 0; n < names.size(); ++n) {
    for (std::size_t m = 0; m < n; ++m) {
      if (write_one_file(names[m], names[n])) {
        return failed(output_status,
                      "cannot write " + names[n] + ": it is " + names[m] + " under another name; nothing was written");
      }
    }
  }
  if (const NameField* same = same_file_among(o.file, {&state.F, &state.U, &state.W})) {
    return failed(output_status, "cannot write " + same->filename() + ": it is the NetCDF file " + o.file +
                                     " under another name; nothing was written");
  }
  if (o.force) return 0;
  for (const std::string& name : names) {
    struct stat st;
    if (::lstat(name.c_str(), &st) == 0) {
      return failed(exists_status, name + " exists: give --force to replace it; nothing was written");
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  set_program_name(program);
  // A file beyond a file-size limit is a failed write, reported, not a
  // silent death.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  const RestartCommand command = parse_restart_command(argc, argv);
  if (const auto answer = answered(command, program, argc, argv)) return *answer;
  const RestartOptions& o = command.options;
  open_closed_standard_descriptors();
  // No floating-point mode of a run: a float in the file is widened
  // exactly, even one below the normal range.

  const auto [N1, N2, N3] = o.digits;
  const StateNames state = name_state(N1, N2, N3, o.fine ? "hr" : "");
  const std::array<std::string, 3> names = {state.F.filename(), state.U.filename(), state.W.filename()};
  if (const int status = refused_names(o, names, state); status != 0) return status;

  Fields a;
  allocfields(a);
  FieldArray w_extra;
  if (const Outcome read = read_copy_state(o.file, o.fine, o.w_extra, a, w_extra); !read.done()) {
    return failed(input_status, read.reason());
  }

  // All three written and synced before the first is put in place; a
  // failure before the renames leaves every old file as it was.
  const auto layouts = fine_layouts(a.X2, a.Z2, a.X_U2, a.Z_W2, a.TEMP2, a.ALPHA2, a.PRESS2, a.MU2, a.U2, a.W2);
  std::array<std::unique_ptr<OutputFile>, 3> outs;
  for (std::size_t n = 0; n < names.size(); ++n) {
    outs[n] = std::make_unique<OutputFile>(names[n]);
    Outcome written = outs[n]->opened();
    if (written.done()) {
      written =
          o.fine ? write_fine_text(*outs[n], layouts[n]) : write_coarse_text(*outs[n], state_files[n], a, w_extra);
    }
    if (written.done()) written = outs[n]->complete();
    if (!written.done()) return failed(output_status, "cannot write " + names[n] + ": " + written.reason());
  }
  for (std::size_t n = 0; n < names.size(); ++n) {
    if (const Outcome placed = outs[n]->put_in_place(); !placed.done()) {
      return failed(output_status, "cannot write " + names[n] + ": " + placed.reason() +
                                       (n > 0 ? "; the files before it were written" : ""));
    }
  }
  return 0;
}
