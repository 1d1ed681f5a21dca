#include "base/fail.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/posix.h"

namespace regrid2x {
namespace {

const char* message(Error e) {
  switch (e) {
    case Error::PermissionDenied:
      return "permission to access file denied";
    case Error::OpenFailure:
      return "open failure";
    case Error::WriteError:
      return "error during write";
    case Error::ReadError:
      return "error during read";
    case Error::NoMemory:
      return "insufficient virtual memory";
    case Error::ReadOnlyFile:
      return "write to READONLY file";
    case Error::EndOfFile:
      return "end-of-file during read";
    case Error::SyntaxError:
      return "list-directed I/O syntax error";
    case Error::OutputConversion:
      return "output conversion error";
    case Error::InputConversion:
      return "input conversion error";
  }
  return "unknown error";
}

const char* severity(Error e) { return e == Error::OutputConversion ? "warning" : "severe"; }

// Diagnostics bypass every buffer so that nothing is lost when the process
// exits at once, and are built on the stack so that a failed allocation can
// still be reported.  A failing standard error leaves nothing better to do.
constexpr std::size_t line_capacity = 8192;

const char* program_name = "regrid2x";

void emit_line(char* line, int len) {
  if (len < 0) return;
  if (static_cast<size_t>(len) >= line_capacity) {
    len = static_cast<int>(line_capacity) - 1;
    line[len - 1] = '\n';
  }
  (void)write_whole(STDERR_FILENO, line, static_cast<size_t>(len));
}

void emit(Error e, const char* where) {
  char line[line_capacity];
  const int len = std::snprintf(line, sizeof line, "%s: %s (%d): %s%s\n", program_name, severity(e),
                                static_cast<int>(e), message(e), where);
  emit_line(line, len);
}

void emit(Error e, int unit, std::string_view file) {
  char where[8000];
  std::snprintf(where, sizeof where, ", unit %d, file %.*s", unit,
                static_cast<int>(std::min<size_t>(file.size(), 7900)), file.data());
  emit(e, where);
}

void emit_detail(std::string_view detail) {
  char line[line_capacity];
  const int len = std::snprintf(line, sizeof line, "%s: %.*s\n", program_name,
                                static_cast<int>(std::min<size_t>(detail.size(), 7900)), detail.data());
  emit_line(line, len);
}

FailureHook failure_hook = nullptr;

}  // namespace

std::string describe_file(std::string_view name) {
  if (!name.empty() && name.front() == '/') return std::string(name);
  // getcwd with a null buffer allocates; if even that fails (a deleted
  // directory, no memory), the bare name is the best description left.
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  if (!cwd) return std::string(name);
  std::string path = cwd.get();
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

void set_failure_hook(FailureHook hook) { failure_hook = hook; }

void set_program_name(const char* name) { program_name = name; }

void fail(Error e, int unit, std::string_view file) {
  if (failure_hook != nullptr) failure_hook(e);
  emit(e, unit, file);
  std::_Exit(static_cast<int>(e));
}

void fail(Error e, int unit, std::string_view file, std::string_view detail) {
  if (failure_hook != nullptr) failure_hook(e);
  emit(e, unit, file);
  emit_detail(detail);
  std::_Exit(static_cast<int>(e));
}

void fail(Error e) {
  if (failure_hook != nullptr) failure_hook(e);
  emit(e, "");
  std::_Exit(static_cast<int>(e));
}

void warn(Error e, int unit, std::string_view file) { emit(e, unit, file); }

}  // namespace regrid2x
