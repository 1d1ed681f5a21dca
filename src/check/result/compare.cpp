/*
 * Takes the three fine files in turn, each in a single pass: bytes go from the file source through
 * the comparison to the free-form reader, so the parsed values and the compared text come from the
 * same read.
 */
#include "check/result/compare.h"

#include "base/fail.h"
#include "io/files/openfile.h"
#include "io/text/comparefine.h"
#include "io/text/finetext.h"

namespace regrid2x::check {

std::array<FineVerdict, 3> read_and_compare_fine_state(const StateNames& fine, const Fields& fresh,
                                                       FineState& fine_state, const std::array<ByteTap*, 3>& taps) {
  const NameField* const names[] = {&fine.F, &fine.U, &fine.W};
  const auto layouts = fine_layouts(fresh.X2, fresh.Z2, fresh.X_U2, fresh.Z_W2, fresh.TEMP2, fresh.ALPHA2, fresh.PRESS2,
                                    fresh.MU2, fresh.U2, fresh.W2);
  allocate_fine_state(fresh, fine_state);
  std::array<FineVerdict, 3> verdicts;
  for (std::size_t n = 0; n < layouts.size(); ++n) {
    OpenFile file = openfile(names[n]->filename(), fine_unit, OpenFor::Inspection);
    FileSource source(file, fine_unit, taps[n]);
    ComparedFineFile compared(source, layouts[n]);
    FreeFormReader in(compared, fine_unit, file.file);
    // Set before the first record is read, so that a text such as 1.7977+308 is taken as the
    // largest double.
    in.take_fine_writers_largest_text();
    read_fine_file(n, in, fine_state);
    const unsigned taken = in.largest_texts_taken();  // bit 0 the positive text, bit 1 the negative
    verdicts[n] = {compared.finish(), {(taken & 1U) != 0, (taken & 2U) != 0}};
    // Runs the tap on to the file's last byte; a fingerprint must cover the whole file.
    source.read_to_end();
    (void)closefile(file);  // read only: a failed close loses nothing
  }
  return verdicts;
}

}  // namespace regrid2x::check
