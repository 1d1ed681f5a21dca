#include "rung/writestate.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <future>
#include <memory>
#include <system_error>

#include "base/fail.h"
#include "fields/statefiles.h"
#include "io/files/nameguard.h"
#include "io/text/finetext.h"
#include "output/endingsignals.h"
#include "output/outcome.h"
#include "output/outputfile.h"
#include "report/failure.h"
#include "rung/statetext.h"

namespace regrid2x {

Failure nothing_written(const std::string& name, const std::string& reason) {
  return failure(output_status, "cannot write " + name + ": " + reason + "; nothing was written");
}

namespace {

Failure taken_meanwhile(const std::string& name) {
  return failure(exists_status, name + " exists: it was made while the state was read; nothing was written");
}

// The three files written to temporaries, then put in place whole or not
// at all.  Throws the failure.
}  // namespace

void write_state(const std::array<std::string, 3>& names, StateText text, bool force, const Fields& a,
                 const FieldArray& w_extra, int threads) {
  // Every name's kind decided, and its temporary made, before anything is
  // written.
  std::array<std::unique_ptr<OutputFile>, 3> outs;
  for (std::size_t n = 0; n < names.size(); ++n) {
    outs[n] = std::make_unique<OutputFile>(names[n], force ? Placement::AlwaysRenamed : Placement::NewName);
    if (outs[n]->name_taken()) throw taken_meanwhile(names[n]);
    if (const Outcome& opened = outs[n]->opened(); !opened.done()) throw nothing_written(names[n], opened.reason());
  }
  const auto layouts = fine_layouts(a.X2, a.Z2, a.X_U2, a.Z_W2, a.TEMP2, a.ALPHA2, a.PRESS2, a.MU2, a.U2, a.W2);
  // Each file synced on a thread of its own while the next is written, so
  // that the waits for the disk overlap the text; with threads the three
  // files are written at once too, the F file (twice the others' size) with
  // half of them.  Declared after outs, the writes end before any temporary
  // is removed.
  const auto write_text = [&](std::size_t n, int share) {
    return text == StateText::fine         ? write_fine_text(*outs[n], layouts[n], share)
           : text == StateText::fine_exact ? write_exact_fine_text(*outs[n], layouts[n])
                                           : write_coarse_text(*outs[n], state_files[n], a, w_extra);
  };
  const char* const program = program_name();
  std::array<std::future<Outcome>, 3> done;
  for (std::size_t n = 0; n < names.size(); ++n) {
    OutputFile& out = *outs[n];
    const int share = std::max(1, n == 0 ? threads / 2 : threads / 4);
    const auto write_whole = [&, n, share] {
      const ProgramNamed named(program);
      const Outcome written = write_text(n, share);
      return written.done() ? out.complete() : written;
    };
    if (threads <= 1) {
      // Each file written here, and synced beside the next.
      if (const Outcome written = write_text(n, 1); !written.done()) throw nothing_written(names[n], written.reason());
    }
    try {
      done[n] = threads <= 1 ? std::async(std::launch::async, [&out] { return out.complete(); })
                             : std::async(std::launch::async, write_whole);
    } catch (const std::system_error&) {
      std::promise<Outcome> now;  // no thread to be had: here, in turn
      now.set_value(threads <= 1 ? out.complete() : write_whole());
      done[n] = now.get_future();
    }
  }
  for (std::size_t n = 0; n < names.size(); ++n) {
    if (const Outcome complete = done[n].get(); !complete.done()) throw nothing_written(names[n], complete.reason());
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

void refuse_outputs(const std::array<std::string, 3>& read, const std::array<std::string, 3>& written, bool force) {
  for (const std::string& out : written) {
    for (const std::string& in : read) {
      if (writes_one_file(in, out)) throw nothing_written(out, "it is " + in + ", which is read");
    }
  }
  refuse_one_file_for_two_names(written);
  refuse_existing_files(written, force);
}

void refuse_one_file_for_two_names(const std::array<std::string, 3>& names) {
  for (std::size_t n = 0; n < names.size(); ++n) {
    for (std::size_t m = 0; m < n; ++m) {
      if (writes_one_file(names[m], names[n]))
        throw nothing_written(names[n], "it is " + names[m] + " under another name");
    }
  }
}

void refuse_existing_files(const std::array<std::string, 3>& names, bool force) {
  for (const std::string& name : names) {
    struct stat st;
    // A folder under the name takes no state's file, with --force or not.
    if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) throw nothing_written(name, "it is a folder");
  }
  if (force) return;
  for (const std::string& name : names) {
    struct stat st;
    if (::lstat(name.c_str(), &st) == 0) {
      throw failure(exists_status, name + " exists: give --force to replace it; nothing was written");
    }
  }
}

}  // namespace regrid2x
