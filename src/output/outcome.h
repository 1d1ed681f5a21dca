// How the companion's outputs fail: one error type, which every output,
// rendering and font load returns (and which the drawing and the copy raise
// from deep inside their calls of cairo and libnetcdf, to be returned by
// their entry), and one place in main that prints it and picks the status.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace regrid2x {

// Why an output could not be made, as the diagnostic's last words give it
// ("No space left on device").
struct Failure {
  std::string reason;
};

// Done, or a Failure.
class [[nodiscard]] Outcome {
 public:
  Outcome() = default;  // done
  // A Failure is an Outcome: a function returning one may return the other.
  Outcome(Failure f) : failure_(std::move(f)) {}
  static Outcome failed(std::string reason) { return Failure{std::move(reason)}; }

  bool done() const { return !failure_; }
  // Only when not done.
  const std::string& reason() const { return failure_->reason; }

 private:
  std::optional<Failure> failure_;
};

}  // namespace regrid2x
