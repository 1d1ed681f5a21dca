/*
 * Checks one state by regridding its coarse files afresh and comparing the fine files with that
 * regrid. The coarse fields are read into a, the regrid fills a's fine arrays, and the fine files
 * are then compared with those arrays, so the three steps cannot change places. The figures, one
 * record per file and the notes are gathered into a single result.
 */
#include "check/result/check.h"

#include <vector>

#include "check/result/fineverdicts.h"
#include "digest/fingerprint.h"
#include "io/files/nameguard.h"
#include "rung/readstate.h"

namespace regrid2x::check {
namespace {

// The fine writer's texts beyond the largest double, one note for each
// fine file that holds them; and the outputs asked of a state that was not
// read whole, whose fields hold only what was read.
std::vector<std::string> notes_of(const CheckResult& r, bool outputs_asked) {
  std::vector<std::string> notes;
  for (const FileRecord& f : r.fine_files()) {
    const LargestTexts& t = f.verdict.largest_texts;
    if (!t.any()) continue;
    const char* text = t.positive && t.negative ? "±1.7977+308" : t.positive ? "1.7977+308" : "-1.7977+308";
    // A file with both signs still gets one note, under the ± text.
    notes.push_back(f.name + " holds " + text +
                    ", beyond the largest double; a reader of the simulation may refuse it");
  }
  if (outputs_asked && !r.read_whole()) {
    notes.push_back("no picture or NetCDF copy is made of a fine state that was not read whole");
  }
  return notes;
}

}  // namespace

CheckResult check_state(const std::array<std::int32_t, 3>& digits, const std::optional<GridCells>& grid,
                        const StateNames& coarse, const StateNames& fine, Fields& a, FieldArray& w_extra,
                        FineState& fine_state, bool fingerprints, bool outputs_asked) {
  // Coarse F U W, then fine F U W, as the result's records.
  const NameField* const names[] = {&coarse.F, &coarse.U, &coarse.W, &fine.F, &fine.U, &fine.W};
  // Sized once, since the taps point into it; left empty, it makes every tap null and every hex
  // text empty.
  std::vector<Fingerprint> prints(fingerprints ? std::size(names) : 0);
  const auto tap = [&](std::size_t n) -> ByteTap* { return prints.empty() ? nullptr : &prints[n]; };

  const GridTaken taken = read_state_files(
      {coarse.F.filename(), coarse.U.filename(), coarse.W.filename()},
      {.asked = grid, .w_extra = &w_extra, .refuse = refuse_the_top, .taps = {tap(0), tap(1), tap(2)}}, a);
  refuse_inputs_as_outputs(coarse.F, coarse.U, coarse.W, fine.F, fine.U, fine.W);
  regrid_state(a);
  const std::array<FineVerdict, 3> verdicts =
      read_and_compare_fine_state(fine, a, fine_state, {tap(3), tap(4), tap(5)});

  // A file not read whole does not stop the figures: these flags, in the order F U W, mark the
  // ones that rest on it.
  const std::array<bool, 3> read_whole = {verdicts[0].read_whole(), verdicts[1].read_whole(), verdicts[2].read_whole()};
  CheckResult r{digits,
                StateId{digits}.characters(),
                {},
                a,
                fine_state,
                w_extra,
                compute_figures(a, fine_state, read_whole),
                {},
                taken.grid};
  for (std::size_t n = 0; n < r.files.size(); ++n) {
    const bool of_fine = n >= state_files.size();
    // For example, n = 4 gives of_fine true and file 1: the fine U file, with verdicts[1].
    const std::size_t file = n % state_files.size();
    r.files[n] = {of_fine, &state_files[file], names[n]->filename(), prints.empty() ? "" : prints[n].hex(),
                  of_fine ? verdicts[file] : FineVerdict{}};
  }
  // Last, because notes_of reads the file records filled in above.
  r.notes = notes_of(r, outputs_asked);
  return r;
}

}  // namespace regrid2x::check
