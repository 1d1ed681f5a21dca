// The one report of a companion's failure, and the run of a companion's
// main: the line on standard error, the JSON object with --json, and the
// status, for a failure thrown, a reader's fault and memory.
#include "report/reporter.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <string_view>

#include "base/fail.h"
#include "report/companion.h"
#include "report/readerfault.h"

namespace {

using namespace regrid2x;

// Puts the status and the diagnostic between braces without escaping, so the diagnostic's own line
// feed stays visible before the closing brace: 5 and "tool: x\n" give "{5:tool: x\n}\n".
std::string object(int status, std::string_view diagnostic) {
  std::string o = "{";
  o += std::to_string(status);
  o += ':';
  o += diagnostic;
  o += "}\n";
  return o;
}

struct Ended {
  int status;
  std::string out, err;
};

using Body = int (*)(Reporter&);

// The companion's frame around a run that ends as end does.
Ended run(Body end, FailureObject json = object) {
  // Both captures start before the run, since the report is written while run_framed is still on
  // the stack.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = run_framed("tool", {}, json, end);
  // Fetching the text also ends each capture; googletest allows one per stream at a time, so the
  // next row could not start its own otherwise.
  const std::string out = testing::internal::GetCapturedStdout(), err = testing::internal::GetCapturedStderr();
  return {status, out, err};
}

TEST(Reporter, EveryEndOfACompanion) {
  const struct {
    const char* why;
    Body end;
    int status;
    const char* out;
    const char* err;
  } cases[] = {
      {"a status", [](Reporter&) { return 1; }, 1, "", ""},
      {"a failure: the run's reporter decides, plain until it is given the object",
       [](Reporter&) -> int { throw failure(3, "cannot write x: why"); }, 3, "", "tool: cannot write x: why\n"},
      {"a usage error of a command line that asked for JSON",
       [](Reporter&) -> int {
         // The body leaves its reporter alone, so the object on standard output comes from
         // json_asked and the one handed to run_framed. The "Try" line is the hint, which is
         // expected on standard error and not inside the object.
         Failure f = usage_failure("no such option");
         f.json_asked = true;
         throw f;
       },
       2, "{2:tool: no such option\n}\n", "tool: no such option\nTry 'tool --help' for more information.\n"},
      {"a usage error", [](Reporter&) -> int { throw usage_failure("no such option"); }, 2, "",
       "tool: no such option\nTry 'tool --help' for more information.\n"},
      {"memory, as regrid2x ends for it",
       [](Reporter& r) -> int {
         // Assigning through the reference changes the reporter that the frame uses after the
         // exception has left this body; without it the row would expect an empty standard output,
         // as the status 3 row does.
         r = Reporter(object);
         throw std::bad_alloc();
       },
       41, "{41:tool: severe (41): insufficient virtual memory\n}\n",
       "tool: severe (41): insufficient virtual memory\n"},
      {"a reader's fault, regrid2x's own line", [](Reporter&) -> int { fail(Error::EndOfFile, 1, "/data/u123"); }, 24,
       "", "tool: severe (24): end-of-file during read, unit 1, file /data/u123\n"},
      {"the object the run chose",
       [](Reporter& r) -> int {
         r = Reporter(object);
         throw failure(5, "x");
       },
       5, "{5:tool: x\n}\n", "tool: x\n"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the trace names
  // the row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const Ended e = run(c.end);
    EXPECT_EQ(e.status, c.status);
    EXPECT_EQ(e.out, c.out);
    EXPECT_EQ(e.err, c.err);
  }
}

}  // namespace
