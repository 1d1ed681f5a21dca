#include "driver/run.h"

#include <unistd.h>

#include <csignal>
#include <cstdint>

#include "base/fail.h"
#include "base/fpmode.h"
#include "base/stdstreams.h"
#include "driver/askdigit.h"
#include "driver/steps.h"
#include "fields/fields.h"
#include "io/files/nameguard.h"
#include "io/reader/freeform.h"

namespace regrid2x {

int run() {
  set_flush_to_zero();
  open_closed_standard_descriptors();
  // A prompt written to a closed pipe must not kill the run, nor a file-size
  // limit: the write then fails and is reported like a full disk.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);

  FreeFormReader terminal(STDIN_FILENO, stdin_unit, "stdin", 4096);
  const std::int32_t N1 = askdigit(terminal, 1);
  const std::int32_t N2 = askdigit(terminal, 2);
  const std::int32_t N3 = askdigit(terminal, 3);

  Fields a;
  allocfields(a);

  const StateNames coarse = name_state(N1, N2, N3, "");
  read_coarse_state(coarse, a);
  regrid_state(a);

  const StateNames fine = name_state(N1, N2, N3, fine_suffix);
  refuse_inputs_as_outputs(coarse.F, coarse.U, coarse.W, fine.F, fine.U, fine.W);
  refuse_one_file_for_two_fine_names(fine.F, fine.U, fine.W);
  write_fine_state(fine, a);

  freefields(a);
  return 0;
}

}  // namespace regrid2x
