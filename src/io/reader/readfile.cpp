#include "io/reader/readfile.h"

#include "base/fail.h"
#include "io/reader/records.h"

namespace regrid2x {
namespace {

// Closes the file however its reading ends: a caller that takes a failure
// in hand and goes on (the Python package) keeps no descriptor of it.
struct ClosedAtEnd {
  OpenFile& file;
  explicit ClosedAtEnd(OpenFile& f) : file(f) {}
  ClosedAtEnd(const ClosedAtEnd&) = delete;
  ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;
  // Nothing was written to the file, so a failed close loses nothing.
  ~ClosedAtEnd() { (void)closefile(file); }
};

}  // namespace

void read_state_file_at(std::string_view path, const StateFile& file, bool fine, OpenFor purpose,
                        const StateArrays& arrays, ByteTap* tap, FieldArray* w_extra) {
  const int unit = fine ? fine_unit : coarse_unit;
  OpenFile opened = openfile(path, unit, purpose);
  const ClosedAtEnd closed{opened};
  FileSource source(opened, unit, tap);
  FreeFormReader in(source, unit, opened.file);
  if (fine) in.take_fine_writers_largest_text();
  read_state_file(
      in, file, !fine, [&](StateField f) -> FieldArray& { return *arrays[static_cast<std::size_t>(f)]; },
      fine ? nullptr : w_extra);
  source.read_to_end();
}

void read_file_bytes(std::string_view path, int unit, ByteTap& tap) {
  OpenFile opened = openfile(path, unit, OpenFor::Inspection);
  const ClosedAtEnd closed{opened};
  FileSource source(opened, unit, &tap);
  source.read_to_end();
}

}  // namespace regrid2x
