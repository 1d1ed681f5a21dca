/*
 * Runs one libcrypto SHA-256 context through its life: the constructor starts it, take feeds it
 * bytes in order, and hex finalises it, so hex comes once and last. Failures there are thrown,
 * while sha256_available returns its own as an Outcome.
 */
#include "digest/fingerprint.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include "report/failure.h"

namespace regrid2x {

namespace {

// libcrypto's reason for its last failure, its queue of errors cleared.
std::string libcrypto_reason() {
  const unsigned long error = ERR_get_error();
  char reason[256] = "no reason given";
  if (error != 0) ERR_error_string_n(error, reason, sizeof reason);
  // ERR_get_error removed just the oldest entry; the rest must not surface as the reason of a
  // later failure.
  ERR_clear_error();
  return reason;
}

[[noreturn]] void digest_failed() { throw failure(output_status, "SHA-256 failed: " + libcrypto_reason()); }

}  // namespace

Outcome sha256_available() {
  // The fetch asks the loaded providers, which EVP_sha256() alone does not.
  EVP_MD* sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  if (sha256 != nullptr) {
    EVP_MD_free(sha256);
    return {};
  }
  return Outcome::failed("SHA-256 is not available: " + libcrypto_reason());
}

void Fingerprint::Free::operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }

Fingerprint::Fingerprint() : context_(EVP_MD_CTX_new()) {
  if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1) digest_failed();
}

void Fingerprint::take(const char* bytes, std::size_t n) {
  if (n > 0 && EVP_DigestUpdate(context_.get(), bytes, n) != 1) digest_failed();
}

std::string Fingerprint::hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context_.get(), digest, &length) != 1) digest_failed();
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned int b = 0; b < length; ++b) {
    // High half first: 0xba gives 11, then 10, so "ba".
    text += digits[digest[b] >> 4];
    text += digits[digest[b] & 0xF];
  }
  return text;
}

}  // namespace regrid2x
