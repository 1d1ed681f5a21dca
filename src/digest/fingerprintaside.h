// A file's fingerprint taken on a thread of its own beside the one reading
// goes: the reader's thread only copies its bytes, the hash runs at the
// same time as the parse.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "digest/fingerprint.h"
#include "io/reader/filesource.h"

namespace regrid2x {

class FingerprintAside final : public ByteTap {
 public:
  FingerprintAside();
  ~FingerprintAside() override;
  FingerprintAside(const FingerprintAside&) = delete;
  FingerprintAside& operator=(const FingerprintAside&) = delete;

  // Copies the bytes into the block being filled; a full block is handed
  // to the hashing thread once it has hashed the one before.
  void take(const char* bytes, std::size_t n) override;
  // After the file's last byte: waits for the hash, and gives it as
  // Fingerprint::hex gives it, or throws its Failure.
  std::string hex();

 private:
  // A block of 1 MiB: long enough that handing it over costs nothing
  // beside its hash (about half a millisecond), short enough that the hash
  // trails the reader by little.
  static constexpr std::size_t block = std::size_t{1} << 20;
  void hand_over();
  void hash_blocks();

  Fingerprint print_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<char> filling_, handed_;  // handed_ non-empty: the thread's to hash
  bool ended_ = false;
  std::exception_ptr failed_;
  std::thread thread_;
};

}  // namespace regrid2x
