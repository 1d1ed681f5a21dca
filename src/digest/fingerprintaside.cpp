/*
 * Passes bytes between two buffers: the caller's thread fills filling_, a worker hashes handed_.
 * hand_over swaps them under mutex_, and whether handed_ is empty tells whose turn it is. hex
 * hands over the last partial block, joins the worker and then finalises print_ itself.
 */
#include "digest/fingerprintaside.h"

#include <algorithm>
#include <utility>

namespace regrid2x {

FingerprintAside::FingerprintAside() : thread_([this] { hash_blocks(); }) { filling_.reserve(block); }

FingerprintAside::~FingerprintAside() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void FingerprintAside::hash_blocks() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !handed_.empty() || ended_; });
    if (handed_.empty()) return;  // ended, everything hashed
    lock.unlock();
    try {
      // Hashed without the lock: handed_ stays non-empty until it is cleared below, and hand_over
      // does not swap before that.
      print_.take(handed_.data(), handed_.size());
    } catch (...) {
      lock.lock();
      failed_ = std::current_exception();
      // Emptied on failure too, or hand_over and hex would wait forever.
      handed_.clear();
      changed_.notify_all();
      return;
    }
    lock.lock();
    handed_.clear();
    changed_.notify_all();
  }
}

void FingerprintAside::hand_over() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return handed_.empty(); });
  if (failed_) return;  // hex() says it
  std::swap(filling_, handed_);
  changed_.notify_all();
}

void FingerprintAside::take(const char* bytes, std::size_t n) {
  while (n > 0) {
    const std::size_t k = std::min(n, block - filling_.size());
    filling_.insert(filling_.end(), bytes, bytes + k);
    bytes += k;
    n -= k;
    if (filling_.size() == block) hand_over();
  }
}

std::string FingerprintAside::hex() {
  if (!filling_.empty()) hand_over();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return handed_.empty(); });
    ended_ = true;
  }
  changed_.notify_all();
  // Once joined, the worker no longer touches failed_ or print_, so both are used without the
  // lock.
  thread_.join();
  if (failed_) std::rethrow_exception(failed_);
  return print_.hex();
}

}  // namespace regrid2x
