// The benchmarks of regrid2x, each beside a baseline measured in the same
// run; the ratios and their targets are printed at the end.
#include "ratios.h"

int main(int argc, char** argv) {
  using bench_support::Ratio;
  return bench_support::run_with_ratios(
      argc, argv,
      {
          {"BM_ReadCoarse", "BM_FromCharsBaseline", "coarse readers / from_chars", 1.5, true},
          {"BM_SciText", "BM_ToCharsBaseline", "scitext speed-up over to_chars", 4.0, false},
          {"BM_WriteFine", "BM_WritePreparedBaseline", "fine writers / plain writes", 1.5, true},
      });
}
