#include "io/reader/readcoarse.h"

#include "base/fail.h"
#include "fields/statefiles.h"
#include "io/files/openfile.h"
#include "io/reader/records.h"

namespace regrid2x {

void readcoarse(const NameField& INIT_F, const NameField& INIT_U, const NameField& INIT_W, FieldArray& TEMP,
                FieldArray& ALPHA, FieldArray& PRESS, FieldArray& MU, FieldArray& U, FieldArray& W, OpenFor purpose,
                const std::array<ByteTap*, 3>& taps, FieldArray* W_EXTRA) {
  const NameField* const names[] = {&INIT_F, &INIT_U, &INIT_W};       // in the order of state_files
  FieldArray* const arrays[] = {&TEMP, &ALPHA, &PRESS, &MU, &U, &W};  // in the order of StateField
  for (std::size_t n = 0; n < state_files.size(); ++n) {
    OpenFile file = openfile(names[n]->filename(), coarse_unit, purpose);
    FileSource source(file, coarse_unit, taps[n]);
    FreeFormReader in(source, coarse_unit, file.file);
    read_state_file(
        in, state_files[n], true, [&](StateField f) -> FieldArray& { return *arrays[static_cast<std::size_t>(f)]; },
        W_EXTRA);
    source.read_to_end();
    // Nothing was written to the file, so a failed close loses nothing.
    (void)closefile(file);
  }
}

}  // namespace regrid2x
