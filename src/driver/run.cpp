#include "driver/run.h"

#include <unistd.h>

#include <csignal>
#include <cstdint>

#include "driver/askdigit.h"
#include "driver/fpmode.h"
#include "driver/makename.h"
#include "driver/stdstreams.h"
#include "fields/fields.h"
#include "grid/fillbounds.h"
#include "grid/makegrids.h"
#include "io/fail.h"
#include "io/freeform.h"
#include "io/notinput.h"
#include "io/readcoarse.h"
#include "io/writefine.h"
#include "regrid/interpfields.h"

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

  const NameField INIT_F = makename('f', N1, N2, N3, "");
  const NameField INIT_U = makename('u', N1, N2, N3, "");
  const NameField INIT_W = makename('w', N1, N2, N3, "");
  readcoarse(INIT_F, INIT_U, INIT_W, a.TEMP, a.ALPHA, a.PRESS, a.MU, a.U, a.W);

  makegrids(a.X, a.Z, a.X_U, a.Z_W, a.X2, a.Z2, a.X_U2, a.Z_W2);
  fillbounds(a.TEMP, a.U, a.W, a.ALPHA, a.PRESS, a.MU);
  interpfields(a);

  const NameField DNAME = makename('f', N1, N2, N3, "hr");
  const NameField UNAME = makename('u', N1, N2, N3, "hr");
  const NameField WNAME = makename('w', N1, N2, N3, "hr");
  refuse_inputs_as_outputs(INIT_F, INIT_U, INIT_W, DNAME, UNAME, WNAME);
  writefine(DNAME, UNAME, WNAME, a.X2, a.Z2, a.X_U2, a.Z_W2, a.TEMP2, a.ALPHA2, a.PRESS2, a.MU2,
            a.U2, a.W2);

  freefields(a);
  return 0;
}

}  // namespace regrid2x
