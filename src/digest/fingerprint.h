// Layer digest: the fingerprint of a file, the SHA-256 of its bytes, from
// OpenSSL's libcrypto, taken as the one reading of the file goes; uses io
// (the byte tap) and output.
#pragma once

#include <openssl/types.h>

#include <cstddef>
#include <memory>
#include <string>

#include "io/reader/filesource.h"
#include "output/outcome.h"

namespace regrid2x {

// Whether libcrypto gives SHA-256 at all (a configuration may load no
// provider that has it); the failure has the library's reason.
Outcome sha256_available();

// A file's fingerprint, taken as it is read.
class Fingerprint final : public ByteTap {
 public:
  // Each throws the Failure "PROGRAM: SHA-256 failed: REASON", an output's
  // status (3), when libcrypto fails while it hashes: it travels through the
  // reading to the frame, as every failure does.
  Fingerprint();
  void take(const char* bytes, std::size_t n) override;
  // After the file's last byte: the digest as 64 lowercase hex digits, as
  // sha256sum prints it.
  std::string hex();

 private:
  struct Free {
    void operator()(EVP_MD_CTX* c) const;
  };
  std::unique_ptr<EVP_MD_CTX, Free> context_;
};

}  // namespace regrid2x
