// The package's worker threads, one for each core the process may use,
// started at the first task and kept for the life of the process: the parts
// of every regrid at once wait for them in one queue, so that sixteen
// callers' regrids share the cores as four callers' do, and no regrid starts
// threads of its own.
#pragma once

#include <functional>
#include <vector>

namespace regrid2x::python {

// Runs every task on the workers, started in the order given (the tasks of
// one call one after another in the queue), and returns when all have
// ended.  A task may wait for a task before it in the list, which has then
// started on another worker and ends, but never for one after it.  A task
// reports its own failure; it is not to throw.  A worker that cannot be
// started raises std::system_error where none could be.
void run_on_workers(std::vector<std::function<void()>> tasks);

}  // namespace regrid2x::python
