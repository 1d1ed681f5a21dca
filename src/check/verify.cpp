/*
 * Reads the three fine files into s and, in the same pass, compares their text with what the
 * layouts give from a's arrays. For each file the reader draws on the comparison and the
 * comparison on the file's source, so reading drives comparing.
 */
#include "check/verify.h"

#include "base/fail.h"
#include "io/finetext.h"
#include "io/openfile.h"

namespace regrid2x::check {

std::array<FileVerdict, 3> read_and_compare_fine_state(const StateNames& fine, const Fields& a, FineState& s,
                                                       const std::array<ByteTap*, 3>& taps) {
  // F, U, W: the layouts, the taps, the verdicts and read_fine_file's n all go by this order.
  const NameField* const names[] = {&fine.F, &fine.U, &fine.W};
  const auto layouts = fine_layouts(a.X2, a.Z2, a.X_U2, a.Z_W2, a.TEMP2, a.ALPHA2, a.PRESS2, a.MU2, a.U2, a.W2);
  allocate_fine_state(a, s);
  std::array<FileVerdict, 3> verdicts;
  for (std::size_t n = 0; n < layouts.size(); ++n) {
    OpenFile file = openfile(names[n]->filename(), fine_unit, OpenFor::Inspection);
    FileSource source(file, fine_unit, taps[n]);
    ComparedFineFile compared(source, layouts[n]);
    FreeFormReader in(compared, fine_unit, file.file);
    in.take_fine_writers_largest_text();
    read_fine_file(n, in, s);
    verdicts[n] = {names[n]->filename(), compared.finish(), in.largest_texts_taken()};
    source.read_to_end();
    (void)closefile(file);  // read only: a failed close loses nothing
  }
  return verdicts;
}

}  // namespace regrid2x::check
