// Running the built programs in scratch folders, the way a user would.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder that anybody may use,
// removed with everything in it at the end of the test.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  // The names of the entries in the folder, sorted.
  std::vector<std::string> entries() const;

 private:
  fs::path path_;
};

struct Outcome {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

// How a hostile environment starts a program.
struct Launch {
  std::vector<int> closed;       // standard descriptors closed at the start
  long file_size_limit = -1;     // bytes, as ulimit -f sets it; -1: none
  unsigned timeout_seconds = 0;  // killed by SIGALRM after this; 0: never
};

// Runs argv[0] (a path) with the given standard input (none: /dev/null) in
// folder dir.
Outcome run_in(const fs::path& dir, const std::vector<std::string>& argv, const std::optional<std::string>& input,
               const Launch& how = {});

// The tool, run in dir with the given standard input.
Outcome run_tool(const fs::path& dir, const std::optional<std::string>& input, const Launch& how = {});

// The tool run in dir by an unprivileged user when the tests run as root: a
// copy of the executable in dir, started through setpriv.
Outcome run_tool_unprivileged(const fs::path& dir, const std::optional<std::string>& input);

// A complete sample coarse state (makestate) for the digits, written once
// per test program, copied into dir.
void copy_sample_state(const fs::path& dir, const std::string& digits = "123");

// The line of a fatal failure as the tools write it:
// "<tool>: severe (<status>): <message>, unit <unit>, file <file>".
std::string diagnostic(int status, const char* message, int unit, const fs::path& file, const char* tool = "regrid2x");

std::string read_file(const fs::path& p);
// A test name from a description: its letters and digits, and the index.
std::string test_name(const std::string& why, std::size_t index);
void write_file(const fs::path& p, const std::string& content);
// Text as a C string literal would show it: control characters escaped.
std::string escaped(const std::string& text);

}  // namespace testing_support
