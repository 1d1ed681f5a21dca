// Any double: scitext against the exact conversion of the standard library.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "numbers/scitext.h"
#include "support/scitext_oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  std::uint64_t bits;
  std::memcpy(&bits, data, 8);
  const double v = std::bit_cast<double>(bits);
  const auto t = regrid2x::scitext(v);
  if (std::string(t.data(), t.size()) != testing_support::scitext_oracle(v)) std::abort();
  return 0;
}
