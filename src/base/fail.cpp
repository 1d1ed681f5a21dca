/*
 * Turns an Error into one or two lines on standard error and, unless it is only a warning, ends
 * the process with the error's number. Each fail overload saves errno, calls the failure hook,
 * builds a Diagnostic on the stack and hands it to end_with, which offers it to the diagnostic
 * hook before writing it. Either hook may leave by throwing, and then nothing is written.
 * diagnostic_of goes through the same add_line, so its text matches what fail writes. The hooks
 * are shared by the whole process, while the program name belongs to each thread.
 */
#include "base/fail.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/folder.h"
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
  // Reached only by a value outside the enumeration, since each enumerator returns above.
  return "unknown error";
}

const char* severity(Error e) { return e == Error::OutputConversion ? "warning" : "severe"; }

// Diagnostics bypass every buffer so that nothing is lost when the process
// exits at once, and are built on the stack so that a failed allocation can
// still be reported.  A failing standard error leaves nothing better to do.
constexpr std::size_t line_capacity = 8192;

// Only the pointer is kept, and a new thread starts with this default again, whatever its creator
// had set.
thread_local const char* the_program = "regrid2x";

// A diagnostic of up to two lines, each cut to line_capacity.
struct Diagnostic {
  char text[2 * line_capacity];
  std::size_t length = 0;

  void add(const char* line, int len) {
    if (len < 0) return;
    auto n = static_cast<std::size_t>(len);
    // snprintf returns the length the whole line would have had, so a cut line is brought back to
    // the 8191 characters really stored.
    if (n >= line_capacity) n = line_capacity - 1;
    std::memcpy(text + length, line, n);
    length += n;
    // A cut line has lost its newline; its last character gives way to one, so that a second line
    // still starts on its own.
    if (text[length - 1] != '\n') text[length - 1] = '\n';
  }
  std::string_view view() const { return {text, length}; }
};

void add_line(Diagnostic& d, Error e, const char* where) {
  char line[line_capacity];
  const int len = std::snprintf(line, sizeof line, "%s: %s (%d): %s%s\n", the_program, severity(e), static_cast<int>(e),
                                message(e), where);
  d.add(line, len);
}

void add_line(Diagnostic& d, Error e, int unit, std::string_view file) {
  char where[8000];
  // The length is passed because a string_view need not end in a null. Cut at 7900, the name
  // leaves room in the 8000 for the unit in front of it.
  std::snprintf(where, sizeof where, ", unit %d, file %.*s", unit,
                static_cast<int>(std::min<size_t>(file.size(), 7900)), file.data());
  add_line(d, e, where);
}

void add_detail(Diagnostic& d, std::string_view detail) {
  char line[line_capacity];
  const int len = std::snprintf(line, sizeof line, "%s: %.*s\n", the_program,
                                static_cast<int>(std::min<size_t>(detail.size(), 7900)), detail.data());
  d.add(line, len);
}

void emit(const Diagnostic& d) { (void)write_whole(STDERR_FILENO, d.text, d.length); }

FailureHook failure_hook = nullptr;
DiagnosticHook diagnostic_hook = nullptr;

// errno as the failure left it, for the hook: building the diagnostic may
// change it.
[[noreturn]] void end_with(Error e, const Diagnostic& d, int err) {
  if (diagnostic_hook != nullptr) {
    errno = err;
    diagnostic_hook(e, d.view());
  }
  emit(d);
  // Runs no exit handlers or destructors and flushes no stdio buffers; EndOfFile, for one, ends
  // with status 24.
  std::_Exit(static_cast<int>(e));
}

}  // namespace

std::string describe_file(std::string_view name) {
  if (!name.empty() && name.front() == '/') return std::string(name);
  if (const std::string& folder = names_folder_path(); !folder.empty()) {
    // The slash is added only where it is missing: /data and f123 give /data/f123, and / gives
    // /f123.
    return folder + (folder.back() == '/' ? "" : "/") + std::string(name);
  }
  // getcwd with a null buffer allocates; if even that fails (a deleted
  // directory, no memory), the bare name is the best description left.
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  if (!cwd) return std::string(name);
  std::string path = cwd.get();
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

const char* message_of(Error e) { return message(e); }

FailureHook set_failure_hook(FailureHook hook) {
  const FailureHook before = failure_hook;
  failure_hook = hook;
  return before;
}

DiagnosticHook set_diagnostic_hook(DiagnosticHook hook) {
  const DiagnosticHook before = diagnostic_hook;
  diagnostic_hook = hook;
  return before;
}

std::string diagnostic_of(Error e) {
  Diagnostic d;
  add_line(d, e, "");
  return std::string(d.view());
}

std::string diagnostic_of(Error e, int unit, std::string_view file) {
  Diagnostic d;
  add_line(d, e, unit, file);
  return std::string(d.view());
}

void set_program_name(const char* name) { the_program = name; }

const char* program_name() { return the_program; }

void fail(Error e, int unit, std::string_view file) {
  // Taken before anything else, because the hook may make calls that overwrite errno.
  const int err = errno;
  if (failure_hook != nullptr) failure_hook(e);
  Diagnostic d;
  add_line(d, e, unit, file);
  end_with(e, d, err);
}

void fail(Error e, int unit, std::string_view file, std::string_view detail) {
  const int err = errno;
  if (failure_hook != nullptr) failure_hook(e);
  Diagnostic d;
  add_line(d, e, unit, file);
  add_detail(d, detail);
  end_with(e, d, err);
}

void fail(Error e) {
  const int err = errno;
  if (failure_hook != nullptr) failure_hook(e);
  Diagnostic d;
  add_line(d, e, "");
  end_with(e, d, err);
}

// Calls neither hook, and returns even when the line could not be written.
void warn(Error e, int unit, std::string_view file) {
  Diagnostic d;
  add_line(d, e, unit, file);
  emit(d);
}

}  // namespace regrid2x
