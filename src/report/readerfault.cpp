/*
 * A guard object swaps in a hook that throws, so an error raised deep in a reader unwinds to a
 * catch of Failure.
 */
#include "report/readerfault.h"

#include <cerrno>
#include <string>

namespace regrid2x {
namespace {

[[noreturn]] void throw_fault(Error e, std::string_view diagnostic) {
  ReaderFault fault;
  // Taken before the string copy below, whose allocation could change errno.
  fault.system_error = errno;
  fault.error = e;
  fault.status = static_cast<int>(e);
  fault.diagnostic = std::string(diagnostic);
  fault.regrid2x_own = true;
  throw fault;
}

}  // namespace

ReaderFaultsThrown::ReaderFaultsThrown() : before_(set_diagnostic_hook(throw_fault)) {}

// Restores the hook found at construction, so nested guards must end in reverse order.
ReaderFaultsThrown::~ReaderFaultsThrown() { set_diagnostic_hook(before_); }

Failure regrid2x_failure(Error e) { return {static_cast<int>(e), diagnostic_of(e), {}, true}; }

Failure regrid2x_failure(Error e, int unit, std::string_view file) {
  return {static_cast<int>(e), diagnostic_of(e, unit, file), {}, true};
}

}  // namespace regrid2x
