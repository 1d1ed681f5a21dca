// The fingerprint of a file's bytes: SHA-256 as sha256sum gives it, the
// same whether taken as the reading goes or on a thread beside it, however
// the reader cuts the bytes.
#include "digest/fingerprint.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "digest/fingerprintaside.h"

namespace {

using namespace regrid2x;

template <class Print>
std::string hex_of(const std::string& bytes, std::size_t piece) {
  Print print;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    print.take(bytes.data() + at, std::min(piece, bytes.size() - at));
  }
  return print.hex();
}

TEST(Fingerprint, Sha256AsSha256sumGivesIt) {
  EXPECT_EQ(hex_of<Fingerprint>("", 1), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hex_of<Fingerprint>("abc", 1), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(hex_of<FingerprintAside>("abc", 2), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Beside the reading: blocks handed over whole, cut in their middle, of one
// byte, and a file of many blocks.
TEST(Fingerprint, TheSameBesideTheReading) {
  std::string bytes;
  for (std::size_t n = 0; n < (std::size_t{5} << 20) + 12345; ++n) bytes += static_cast<char>(n * 2654435761u >> 24);
  const std::string reading = hex_of<Fingerprint>(bytes, 65536);
  for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{65536}, std::size_t{1000003}, bytes.size()}) {
    EXPECT_EQ(hex_of<FingerprintAside>(bytes, piece), reading) << piece;
  }
  EXPECT_EQ(hex_of<FingerprintAside>(bytes.substr(0, 777), 1), hex_of<Fingerprint>(bytes.substr(0, 777), 777));
}

// A fingerprint let go before its hash is asked for ends its thread.
TEST(Fingerprint, LetGoUnfinished) {
  const std::string bytes(3 << 20, 'x');
  FingerprintAside print;
  print.take(bytes.data(), bytes.size());
}

}  // namespace
