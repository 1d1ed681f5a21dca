// Test support: a loop over many independent items on every core.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// Calls work(i) for i = 0..count-1 on all cores, each item once, in no
// particular order.  work must be safe to call from several threads.
inline void for_each_item(std::size_t count, const std::function<void(std::size_t)>& work) {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (std::size_t i = next++; i < count; i = next++) work(i);
    });
  }
  for (std::thread& t : pool) t.join();
}

// The first few findings of many threads, and how many there were in all.
class Findings {
 public:
  void add(const std::string& what) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (++count_ <= shown) first_.push_back(what);
  }
  std::size_t count() const { return count_; }
  std::string first() const {
    std::string s;
    for (const std::string& f : first_) s += f + "\n";
    return s;
  }

 private:
  static constexpr std::size_t shown = 20;
  std::mutex mutex_;
  std::size_t count_ = 0;
  std::vector<std::string> first_;
};

}  // namespace testing_support
