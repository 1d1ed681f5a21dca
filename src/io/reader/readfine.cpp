#include "io/reader/readfine.h"

#include "base/fail.h"
#include "fields/statefiles.h"
#include "io/files/openfile.h"
#include "io/reader/records.h"

namespace regrid2x {

void readfine(const NameField& F, const NameField& U, const NameField& W, Fields& a, OpenFor purpose,
              const std::array<ByteTap*, 3>& taps) {
  const NameField* const names[] = {&F, &U, &W};  // in the order of state_files
  for (std::size_t n = 0; n < state_files.size(); ++n) {
    OpenFile file = openfile(names[n]->filename(), fine_unit, purpose);
    FileSource source(file, fine_unit, taps[n]);
    FreeFormReader in(source, fine_unit, file.file);
    in.take_fine_writers_largest_text();
    read_state_file(in, state_files[n], false, [&](StateField f) -> FieldArray& { return fine_field(a, f); });
    source.read_to_end();
    // Nothing was written to the file, so a failed close loses nothing.
    (void)closefile(file);
  }
}

}  // namespace regrid2x
