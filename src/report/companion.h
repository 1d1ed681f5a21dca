// A companion's run, from its main: the frame every tool's run stands in.
// The opening (the program's name for every line, the signals of a closed
// pipe and a file-size limit, the command line read, its help or version
// printed, the closed standard descriptors opened on /dev/null, the
// floating-point mode) and the end (every failure through the one
// reporter) are made here, once; a tool's run takes its options and does
// its work.
#pragma once

#include <functional>

#include "report/reporter.h"
#include "report/standard.h"

namespace regrid2x {

// How a tool's opening differs from the others'.
struct Opening {
  // SIGXFSZ ignored, so that a file beyond a file-size limit is a failed
  // write, reported, not a silent death.  The job and the campaign leave it
  // as they found it: the tools they run inherit what is ignored.
  bool file_size_limit_reported = true;
  // The floating-point mode of regrid2x's readers and regrid (flush to
  // zero), for a tool whose values must be regrid2x's to the bit.
  bool flush_to_zero = false;
};

// The frame itself, around body: the program's name, SIGPIPE ignored (a
// report to a closed pipe is a failed write, reported), SIGXFSZ as opening
// says, regrid2x's readers' faults thrown as Failures, and every end
// through the reporter: a Failure thrown (as the tool's JSON object where
// the reporter has it, or where a usage error says --json was asked for),
// or memory that cannot be had, which ends every companion as it ends
// regrid2x (41, "PROGRAM: severe (41): insufficient virtual memory"), once
// what was held has been let go.  body may give the reporter the JSON's
// failure object.  Returns the exit status.
int run_framed(const char* program, const Opening& opening, FailureObject json_object,
               const std::function<int(Reporter&)>& body);

// The before-the-work every tool does alike, once its command line is read.
void open_the_run(const Opening& opening);

// A companion: its command line read by parse (a Command of its options,
// or the text of --help or --version, printed and the end), then run with
// its options.  With json_object, options whose json is set make the
// reporter's failure object the tool's JSON one.
template <class Parsed>
int run_companion(const char* program, int argc, char** argv, Parsed (*parse)(int, char**),
                  int (*run)(const decltype(Parsed::options)&), const Opening& opening = {},
                  FailureObject json_object = nullptr) {
  return run_framed(program, opening, json_object, [&](Reporter& reporter) {
    const Parsed command = parse(argc, argv);
    if (command.text) {
      print(*command.text);
      return 0;
    }
    if constexpr (requires { command.options.json; }) {
      if (json_object != nullptr && command.options.json) reporter = Reporter(json_object);
    }
    open_the_run(opening);
    return run(command.options);
  });
}

}  // namespace regrid2x
