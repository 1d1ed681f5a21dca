#include "check/verify.h"

#include "base/fail.h"
#include "io/finetext.h"

namespace regrid2x::check {

std::array<FileVerdict, 3> compare_fine_state(const StateNames& fine, const FineFiles& files,
                                              const Fields& a) {
  const NameField* const names[] = {&fine.F, &fine.U, &fine.W};
  const auto layouts = fine_layouts(a.X2, a.Z2, a.X_U2, a.Z_W2, a.TEMP2, a.ALPHA2, a.PRESS2, a.MU2,
                                    a.U2, a.W2);
  std::array<FileVerdict, 3> verdicts;
  for (std::size_t n = 0; n < layouts.size(); ++n) {
    FineComparison comparison(files[n], fine_unit);
    render_fine(layouts[n], comparison);
    verdicts[n] = {names[n]->filename(), comparison.finish()};
  }
  return verdicts;
}

}  // namespace regrid2x::check
