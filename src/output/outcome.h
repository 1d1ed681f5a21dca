// What an output gives back: done, or the reason it could not be made ("No
// space left on device"), which every output, rendering and font load
// returns (and which the drawing, the copy and restart's reader raise as a
// NotDone from deep inside their calls of cairo and libnetcdf, to be
// returned by their entry).  main makes the tool's Failure of a reason.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "report/failure.h"

namespace regrid2x {

// Why an output could not be made, as the diagnostic's last words give it;
// and whether what it lacked was the machine's rather than the output's:
// memory, or a library that cannot be loaded (the tools end 41 for it,
// where any other failure to write an output ends 3).
struct NotDone {
  std::string reason;
  bool lacks_resources = false;
};

// Done, or a NotDone.
class [[nodiscard]] Outcome {
 public:
  Outcome() = default;  // done
  // A NotDone is an Outcome: a function returning one may return the other.
  Outcome(NotDone n) : not_done_(std::move(n)) {}
  static Outcome failed(std::string reason) { return NotDone{std::move(reason)}; }
  static Outcome lacking(std::string reason) { return NotDone{std::move(reason), true}; }

  bool done() const { return !not_done_; }
  // Only when not done.
  const std::string& reason() const { return not_done_->reason; }
  bool lacks_resources() const { return not_done_->lacks_resources; }

 private:
  std::optional<NotDone> not_done_;
};

// The Failure of an output not made: "PROGRAM: WHAT: REASON", 41 where it
// lacked memory or a library and 3 otherwise, the one rule for them.
inline Failure failure_of(const Outcome& not_done, std::string_view what) {
  std::string line(what);
  line += ": ";
  line += not_done.reason();
  return failure(not_done.lacks_resources() ? resources_status : output_status, line);
}

}  // namespace regrid2x
