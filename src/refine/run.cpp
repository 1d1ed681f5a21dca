#include "refine/run.h"

#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/fpmode.h"
#include "base/posix.h"
#include "base/stateid.h"
#include "driver/steps.h"
#include "fields/fields.h"
#include "refine/statuses.h"
#include "regrid/interpfields.h"
#include "rung/readstate.h"
#include "rung/writestate.h"

namespace regrid2x::refine {
namespace {

std::array<std::string, 3> paths_in(const std::string& folder, const StateId& state) {
  std::array<std::string, 3> paths = state.file_names();
  if (folder.empty()) return paths;
  for (std::string& p : paths) p.insert(0, folder + "/");
  return paths;
}

// regrid2x's regrid of a on up to threads threads: the boundary layer,
// then the sweeps cut into parts of their rows, three parts a thread so
// that the threads end together, each part in regrid2x's mode.  The first
// failure of a part, if any, is raised once all have ended.
void regrid_on_threads(Fields& a, int threads) {
  if (threads <= 1) {
    regrid_state(a);
    return;
  }
  prepare_regrid(a);
  const std::vector<std::function<void()>> parts = interpolations(a, 3 * threads);
  std::atomic<std::size_t> next{0};
  std::exception_ptr failed;
  std::mutex failing;
  const auto work = [&] {
    const FlushToZero mode;
    for (std::size_t p = next++; p < parts.size(); p = next++) {
      try {
        parts[p]();
      } catch (...) {
        const std::lock_guard lock(failing);
        if (!failed) failed = std::current_exception();
      }
    }
  };
  {
    std::vector<std::jthread> beside;
    for (int n = 1; n < threads; ++n) {
      try {
        beside.emplace_back(work);
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the parts left are swept by those there are
      }
    }
    work();
  }
  if (failed) std::rethrow_exception(failed);
}

}  // namespace

int run_refine(const RefineOptions& o) {
  const StateId state{o.digits, o.fine ? Grid::Fine : Grid::Coarse};
  const std::array<std::string, 3> read = state.file_names();
  const std::array<std::string, 3> written = paths_in(o.folder, state.on(Grid::Fine));
  refuse_outputs(read, written, o.force);

  const int threads = o.threads > 0 ? o.threads : usable_cores();
  Fields a;
  (void)read_state_files(read, {.fine_names = o.fine, .asked = o.grid, .refuse = refuse_the_top, .threads = threads},
                         a);
  regrid_on_threads(a, threads);
  write_state(written, o.exact_text ? StateText::fine_exact : StateText::fine, o.force, a, FieldArray(), threads);
  return written_status;
}

}  // namespace regrid2x::refine
