#include "restart/run.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "base/fail.h"
#include "base/stdstreams.h"
#include "driver/steps.h"
#include "fields/fields.h"
#include "fields/statefiles.h"
#include "io/files/nameguard.h"
#include "io/text/finetext.h"
#include "output/endingsignals.h"
#include "output/outcome.h"
#include "output/outputfile.h"
#include "report/standard.h"
#include "restart/netcdfstate.h"
#include "restart/options.h"
#include "restart/statetext.h"
#include "restart/statuses.h"

namespace regrid2x::restart {
namespace {

Failure nothing_written(const std::string& name, const std::string& reason) {
  return failure(output_status, "cannot write " + name + ": " + reason + "; nothing was written");
}

// Before anything is read: the three names, the NetCDF file and the names
// that lead to one another, refused as regrid2x refuses two names for one
// file, and (without --force) a file of the state that exists.  Throws the
// refusal.
void refuse_names(const RestartOptions& o, const std::array<std::string, 3>& names, const StateNames& state) {
  for (std::size_t n = 0; n < names.size(); ++n) {
    for (std::size_t m = 0; m < n; ++m) {
      if (writes_one_file(names[m], names[n]))
        throw nothing_written(names[n], "it is " + names[m] + " under another name");
    }
  }
  if (const NameField* same = same_file_among(o.file, {&state.F, &state.U, &state.W})) {
    throw nothing_written(same->filename(), "it is the NetCDF file " + o.file + " under another name");
  }
  if (o.force) return;
  for (const std::string& name : names) {
    struct stat st;
    if (::lstat(name.c_str(), &st) == 0) {
      throw failure(exists_status, name + " exists: give --force to replace it; nothing was written");
    }
  }
}

Failure taken_meanwhile(const std::string& name) {
  return failure(exists_status, name + " exists: it was made while the state was read; nothing was written");
}

// The three files written to temporaries, then put in place whole or not
// at all.  Throws the failure.
void write_state(const RestartOptions& o, const std::array<std::string, 3>& names, const Fields& a,
                 const FieldArray& w_extra) {
  // Every name's kind decided, and its temporary made, before anything is
  // written.
  std::array<std::unique_ptr<OutputFile>, 3> outs;
  for (std::size_t n = 0; n < names.size(); ++n) {
    outs[n] = std::make_unique<OutputFile>(names[n], o.force ? Placement::AlwaysRenamed : Placement::NewName);
    if (outs[n]->name_taken()) throw taken_meanwhile(names[n]);
    if (const Outcome& opened = outs[n]->opened(); !opened.done()) throw nothing_written(names[n], opened.reason());
  }
  const auto layouts = fine_layouts(a.X2, a.Z2, a.X_U2, a.Z_W2, a.TEMP2, a.ALPHA2, a.PRESS2, a.MU2, a.U2, a.W2);
  for (std::size_t n = 0; n < names.size(); ++n) {
    Outcome written =
        o.fine ? write_fine_text(*outs[n], layouts[n]) : write_coarse_text(*outs[n], state_files[n], a, w_extra);
    if (written.done()) written = outs[n]->complete();
    if (!written.done()) throw nothing_written(names[n], written.reason());
  }
  // The renames with the ending signals held, so that a signal finds the
  // state before them or after them; each rename is undone again when a
  // later one is refused.
  const EndingSignalsHeld held;
  for (std::size_t n = 0; n < names.size(); ++n) {
    const Outcome placed = outs[n]->put_in_place();
    if (placed.done()) continue;
    std::array<bool, 3> back{};
    for (std::size_t m = 0; m < n; ++m) back[m] = outs[m]->take_back();
    const bool all_back =
        std::all_of(back.begin(), back.begin() + static_cast<std::ptrdiff_t>(n), [](bool b) { return b; });
    // Another made the file meanwhile: what this run placed went again.
    if (outs[n]->name_taken() && all_back) throw taken_meanwhile(names[n]);
    if (all_back) throw nothing_written(names[n], placed.reason());
    std::string which;
    for (std::size_t m = 0; m < names.size(); ++m) {
      which += (m > 0 ? ", " : "; ") + names[m];
      if (m >= n || back[m]) {
        which += " as it was";
      } else {
        which += " new";
        if (!outs[m]->old_kept_as().empty()) which += " (the old one is " + outs[m]->old_kept_as() + ")";
      }
    }
    throw failure(output_status, "cannot write " + names[n] + ": " + placed.reason() + which);
  }
}

}  // namespace

int run_restart(int argc, char** argv, Reporter& /*reporter*/) {
  // A file beyond a file-size limit is a failed write, reported, not a
  // silent death.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  const RestartCommand command = parse_restart_command(argc, argv);
  if (command.text) {
    print(*command.text);
    return 0;
  }
  const RestartOptions& o = command.options;
  open_closed_standard_descriptors();
  // No floating-point mode of a run: a float in the file is widened
  // exactly, even one below the normal range.

  const auto [N1, N2, N3] = o.digits;
  const StateNames state = name_state(N1, N2, N3, o.fine ? "hr" : "");
  const std::array<std::string, 3> names = {state.F.filename(), state.U.filename(), state.W.filename()};
  refuse_names(o, names, state);

  Fields a;
  allocfields(a);
  FieldArray w_extra;
  read_netcdf_state(o.file, o.fine, o.w_extra, o.state, a, w_extra);
  write_state(o, names, a, w_extra);
  return written_status;
}

}  // namespace regrid2x::restart
