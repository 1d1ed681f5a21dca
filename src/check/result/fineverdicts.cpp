#include "check/result/fineverdicts.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "base/fail.h"
#include "base/posix.h"
#include "check/result/firstdifference.h"
#include "io/files/openfile.h"
#include "io/text/comparefine.h"
#include "io/text/finetext.h"
#include "report/readerfault.h"

namespace regrid2x::check {
namespace {

// A fault of the reader that makes a fine file's verdict rather than the
// end of the check: the end of the file, an entry that is no number or does
// not convert, a read the system refuses.  Any other (no memory) still ends
// the check.
bool makes_a_verdict(const ReaderFault& f) {
  const Error e = f.error;
  return e == Error::EndOfFile || e == Error::SyntaxError || e == Error::InputConversion || e == Error::ReadError;
}

// The file for reading only, nothing created; a verdict when it cannot be.
std::optional<FineVerdict> open_fine_file(const std::string& name, OpenFile& file) {
  OpenForReading r = open_for_reading(name);
  file = std::move(r.file);
  if (r.error == 0) return std::nullopt;
  FineVerdict v;
  v.fault = r.error == ENOENT ? FineFault::Missing : FineFault::Unreadable;
  v.reason = std::strerror(r.error);
  return v;
}

// The verdict from what the reading found: the first difference from the
// text, and the reader's fault at offset fault_at of the file, if any.
FineVerdict judge(const FineLayout& layout, const std::optional<LineDifference>& difference,
                  const std::optional<ReaderFault>& fault, std::size_t fault_at, std::size_t file_bytes) {
  FineVerdict v;
  v.lines = layout.lines();
  v.difference = difference;
  if (fault && fault->error == Error::ReadError) {
    v.fault = FineFault::Unreadable;
    v.reason = std::strerror(fault->system_error);
  } else if (!difference) {
    v.fault = FineFault::None;
  } else if (difference->file_ended) {
    v.fault = FineFault::CutShort;
  } else if (difference->text_ended) {
    v.fault = FineFault::Longer;
    v.extra = file_bytes - layout.lines() * layout.line_length();
  } else if (fault && fault_at <= (difference->line - 1) * layout.line_length() + difference->found.size()) {
    // The reader stopped inside the first line that differs.
    v.fault = FineFault::NotAFineFile;
    v.reason = message_of(fault->error);
  } else {
    v.fault = FineFault::Differs;
  }
  return v;
}

}  // namespace

std::array<FineVerdict, 3> read_and_compare_fine_state(const StateNames& fine, const Fields& fresh,
                                                       FineState& fine_state, const std::array<ByteTap*, 3>& taps) {
  const NameField* const names[] = {&fine.F, &fine.U, &fine.W};
  const auto layouts = fine_layouts(fresh.X2, fresh.Z2, fresh.X_U2, fresh.Z_W2, fresh.TEMP2, fresh.ALPHA2, fresh.PRESS2,
                                    fresh.MU2, fresh.U2, fresh.W2);
  allocate_fine_state(fresh, fine_state);
  std::array<FineVerdict, 3> verdicts;
  for (std::size_t n = 0; n < layouts.size(); ++n) {
    OpenFile file;
    if (auto refused = open_fine_file(names[n]->filename(), file)) {
      verdicts[n] = *refused;
      verdicts[n].lines = layouts[n].lines();
      continue;
    }
    FileSource source(file, fine_unit, taps[n]);
    ComparedFineFile compared(source, layouts[n]);
    FreeFormReader in(compared, fine_unit, file.file);
    in.take_fine_writers_largest_text();
    std::optional<ReaderFault> fault;
    std::size_t fault_at = 0;
    std::optional<LineDifference> difference;
    {
      const ReaderFaultsThrown thrown;
      try {
        read_fine_file(n, in, fine_state);
      } catch (const ReaderFault& f) {
        if (!makes_a_verdict(f)) throw;
        fault = f;
        fault_at = compared.taken() - in.unread();
      }
      try {
        difference = compared.finish();
        source.read_to_end();
      } catch (const ReaderFault& f) {
        if (!makes_a_verdict(f)) throw;
        fault = f;  // only a read the system refuses
      }
    }
    verdicts[n] = judge(layouts[n], difference, fault, fault_at, compared.taken());
    if (verdicts[n].fault == FineFault::Differs) {
      verdicts[n].first_value = first_value_difference(layouts[n], n, fine_state, *verdicts[n].difference);
    }
    const unsigned taken = in.largest_texts_taken();  // bit 0 the positive text, bit 1 the negative
    verdicts[n].largest_texts = {(taken & 1U) != 0, (taken & 2U) != 0};
    (void)closefile(file);  // read only: a failed close loses nothing
  }
  return verdicts;
}

}  // namespace regrid2x::check
