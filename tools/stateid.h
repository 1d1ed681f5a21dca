// The state generators' command line: N1 N2 N3, each a digit 0..9, as the
// characters of a state's names (0 is a blank, trailing blanks dropped, as
// regrid2x names its files).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/stateid.h"

// "123" for 1 2 3, "1 3" for 1 0 3, "1" for 1 0 0; a usage error says so
// and exits with 2.
inline std::string state_id(int argc, char** argv, const char* program) {
  if (argc != 4) {
    std::fprintf(stderr, "%s: usage: %s N1 N2 N3   (digits 0..9; 0 gives a blank)\n", program, program);
    std::exit(2);
  }
  regrid2x::StateId state;
  for (int a = 1; a <= 3; ++a) {
    const std::string d = argv[a];
    if (d.size() != 1 || d[0] < '0' || d[0] > '9') {
      std::fprintf(stderr, "%s: %s is not a digit 0..9\n", program, argv[a]);
      std::exit(2);
    }
    state.digits[static_cast<std::size_t>(a - 1)] = d[0] - '0';
  }
  return state.characters();
}
