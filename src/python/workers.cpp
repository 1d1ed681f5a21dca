#include "python/workers.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "base/posix.h"

namespace regrid2x::python {
namespace {

// The queue and its workers, which wait for tasks for ever: detached, they
// end with the process, and the pool is never destroyed, so that no worker
// outlives what it uses.
class Pool {
 public:
  // Starts the workers, as many as can be had; raises the failure of the
  // first where none could be.
  Pool() {
    const auto wanted = static_cast<std::size_t>(usable_cores());
    for (std::size_t n = 0; n < wanted; ++n) {
      try {
        std::thread([this] { work(); }).detach();
        ++started_;
      } catch (const std::system_error&) {
        if (started_ == 0) throw;
        break;
      }
    }
  }

  void run(std::vector<std::function<void()>>& tasks) {
    std::mutex ended_lock;
    std::condition_variable ended;
    std::size_t left = tasks.size();
    {
      const std::lock_guard held(lock_);
      for (std::function<void()>& task : tasks) {
        queue_.push_back([&, task = std::move(task)] {
          task();
          const std::lock_guard done(ended_lock);
          if (--left == 0) ended.notify_one();
        });
      }
    }
    waiting_.notify_all();
    std::unique_lock done(ended_lock);
    ended.wait(done, [&] { return left == 0; });
  }

 private:
  void work() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock held(lock_);
        waiting_.wait(held, [this] { return !queue_.empty(); });
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      task();
    }
  }

  std::mutex lock_;
  std::condition_variable waiting_;
  std::deque<std::function<void()>> queue_;
  std::size_t started_ = 0;
};

// The pool of this process: a child forked from a process with a pool has
// none of its threads, and starts its own.
Pool& pool() {
  static std::mutex making;
  static Pool* current = nullptr;
  static pid_t owner = 0;
  const std::lock_guard held(making);
  if (current == nullptr || owner != ::getpid()) {
    current = new Pool;  // never deleted: its detached workers use it until the end
    owner = ::getpid();
  }
  return *current;
}

}  // namespace

void run_on_workers(std::vector<std::function<void()>> tasks) {
  if (tasks.empty()) return;
  pool().run(tasks);
}

}  // namespace regrid2x::python
