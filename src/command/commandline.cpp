#include "command/commandline.h"

#include <getopt.h>

#include <cstdio>
#include <string_view>

#include "io/reader/entrybuilder.h"

namespace regrid2x {

std::string option_refused(int c, char** argv) {
  if (c == ':') return std::string("option '") + argv[optind - 1] + "' requires an argument";
  return std::string("unrecognized option '") + (optind > 0 ? argv[optind - 1] : "") + "'";
}

bool take_digits(char* const* args, std::array<std::int32_t, 3>& digits, std::string& why) {
  for (std::size_t d = 0; d < digits.size(); ++d) {
    const std::string_view arg = args[d];
    if (arg.size() != 1 || arg[0] < '0' || arg[0] > '9') {
      why = "invalid digit '" + std::string(arg) + "': each of N1 N2 N3 is one of 0..9";
      return false;
    }
    digits[d] = arg[0] - '0';
  }
  return true;
}

bool take_number(std::string_view text, double& v) {
  EntryBuilder entry;
  for (const char c : text) {
    if (ends_entry(c) || !entry.take(c)) return false;
  }
  Entry e;
  if (text.empty() || entry.finish(e) != EntryStatus::Ok || e.repeat != 1 || !e.has_value) return false;
  v = e.value;
  return true;
}

int report_usage_error(const char* program, const std::string& what, FailureObject json_failure) {
  constexpr int usage_status = 2;
  const std::string line = std::string(program) + ": " + what;
  std::fprintf(stderr, "%s\nTry '%s --help' for more information.\n", line.c_str(), program);
  if (json_failure != nullptr) print(json_failure(usage_status, line));
  return usage_status;
}

}  // namespace regrid2x
