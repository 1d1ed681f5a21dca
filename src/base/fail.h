// Layer base: failures and their diagnostics, and the name fields; the
// bottom of the build, it uses nothing of the project.
//
// The one place where a failure becomes its diagnostic and exit status.
#pragma once

#include <string>
#include <string_view>

namespace regrid2x {

// Error numbers double as exit statuses.
enum class Error : int {
  PermissionDenied = 9,
  OpenFailure = 30,
  WriteError = 38,
  ReadError = 39,
  NoMemory = 41,
  ReadOnlyFile = 47,
  EndOfFile = 24,
  SyntaxError = 59,
  OutputConversion = 63,
  InputConversion = 64,
};

// Unit numbers named in file diagnostics.
inline constexpr int coarse_unit = 1;  // the coarse files
inline constexpr int stdin_unit = 5;   // the terminal entries
inline constexpr int stdout_unit = 6;  // a report on standard output
inline constexpr int fine_unit = 10;   // the fine files
inline constexpr int naming_unit = 0;  // a file name being formed

// The file as a diagnostic names it: the current directory in front of a
// relative name.
std::string describe_file(std::string_view name);

// Writes the diagnostic to standard error and exits with the error number.
// Its one line reads, e.g.
// "regrid2x: severe (24): end-of-file during read, unit 1, file /data/f123".
[[noreturn]] void fail(Error e, int unit, std::string_view file);
// The same, with a second line that says more: "regrid2x: <detail>".
[[noreturn]] void fail(Error e, int unit, std::string_view file, std::string_view detail);
[[noreturn]] void fail(Error e);

// The name that leads every diagnostic line of this thread; "regrid2x"
// unless a companion program sets its own (a string that lives to the end
// of the process), or the Python package the name of the tool whose code it runs.
void set_program_name(const char* name);

// The message of an error ("end-of-file during read").
const char* message_of(Error e);

// For a caller that takes a failure in hand (tests, fuzzers): a hook that
// sees each fatal failure before its diagnostic is made; it may throw, and
// the process then goes on.
// Returns the hook it replaces.
using FailureHook = void (*)(Error e);
FailureHook set_failure_hook(FailureHook hook);

// A hook that takes the diagnostic of each fatal failure before it is
// written (a companion's report of it): it may throw, and the process then
// goes on; if it returns, the diagnostic is written and the process ends.
// errno is as the failure left it.  Returns the hook it replaces.
using DiagnosticHook = void (*)(Error e, std::string_view diagnostic);
DiagnosticHook set_diagnostic_hook(DiagnosticHook hook);

// The diagnostic that fail(e) and fail(e, unit, file) write, as a text,
// for a caller that reports a failure of this kind itself.
std::string diagnostic_of(Error e);
std::string diagnostic_of(Error e, int unit, std::string_view file);

// The name that leads every diagnostic line.
const char* program_name();

// The program that names the diagnostics of this thread for the scope
// ("regrid2x-restart" in the Python package, the caller's on a thread a
// tool starts), put back at its end.
class ProgramNamed {
 public:
  explicit ProgramNamed(const char* name) : before_(program_name()) { set_program_name(name); }
  ~ProgramNamed() { set_program_name(before_); }
  ProgramNamed(const ProgramNamed&) = delete;
  ProgramNamed& operator=(const ProgramNamed&) = delete;

 private:
  const char* before_;
};

// Writes the diagnostic of a failure that is not fatal, and returns.
void warn(Error e, int unit, std::string_view file);

}  // namespace regrid2x
