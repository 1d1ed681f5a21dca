// regrid2x-diff: two states compared field by field, with tolerances and
// the place of the largest difference.
#include <sys/stat.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <new>
#include <string>

#include "base/fail.h"
#include "base/posix.h"
#include "base/stdstreams.h"
#include "diff/comparison.h"
#include "diff/diffpicture.h"
#include "diff/options.h"
#include "diff/report.h"
#include "diff/state.h"
#include "output/outcome.h"
#include "report/standard.h"

namespace {

using namespace regrid2x;
using namespace regrid2x::diff;

constexpr const char* program = "regrid2x-diff";
constexpr int different_status = 1;
constexpr int output_status = 3;

// An output must never cost an input: the picture is not drawn over one
// of the six files.
Outcome off_the_states(const std::string& path, const std::array<std::string, 3>& a,
                       const std::array<std::string, 3>& b) {
  struct stat target;
  if (::stat(path.c_str(), &target) != 0) return {};
  for (const auto* paths : {&a, &b}) {
    for (const std::string& p : *paths) {
      struct stat st;
      if (::stat(p.c_str(), &st) == 0 && same_file(st, target)) {
        return Outcome::failed("it is the state's file " + p);
      }
    }
  }
  return {};
}

int run_diff(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  const DiffCommand command = parse_diff_command(argc, argv);
  if (const auto answer = answered(command, program, argc, argv, diff_failure_json)) return *answer;
  const DiffOptions& o = command.options;
  open_closed_standard_descriptors();

  // The two states' files, of one grid.
  std::array<std::string, 3> a_paths, b_paths;
  bool a_fine = false, b_fine = false;
  std::string why;
  if (!state_paths(o.a, a_paths, a_fine, why) || !state_paths(o.b, b_paths, b_fine, why)) {
    return report_usage_error(program, why, o.json ? diff_failure_json : nullptr);
  }
  if (a_fine != b_fine) {
    return report_usage_error(program,
                              "'" + o.a + "' is a " + (a_fine ? "fine" : "coarse") + " state and '" + o.b + "' a " +
                                  (b_fine ? "fine" : "coarse") + " one: compare two states of one grid",
                              o.json ? diff_failure_json : nullptr);
  }
  if (o.json) print_json_on_failure(diff_failure_json);
  DiffState a, b;
  TextsDiffering texts;
  TextComparisons files;
  read_diff_states(a_paths, b_paths, a_fine, a, b, texts, files);
  const DiffResult result = compare_states(a, b, texts, files, o.a, o.b, {o.abs, o.rel});

  int status = result.verdict == DiffVerdict::Different ? different_status : 0;
  if (!o.json) print(diff_table(result));
  std::string diagnostic;
  if (!o.png.empty()) {
    Outcome drawn = off_the_states(o.png, a_paths, b_paths);
    if (drawn.done()) drawn = draw_diff_picture(o.png, a, b, result);
    if (!drawn.done()) {
      diagnostic = std::string(program) + ": cannot write the picture " + o.png + ": " + drawn.reason();
      std::fprintf(stderr, "%s\n", diagnostic.c_str());
      status = output_status;
    }
  }
  if (o.json) print(diff_json(result, status, diagnostic));
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  set_program_name(program);
  // Memory that cannot be had ends the run as regrid2x's does, with its
  // line (and its object), once what was held has been let go.
  try {
    return run_diff(argc, argv);
  } catch (const std::bad_alloc&) {
    fail(Error::NoMemory);
  }
}
