/*
 * Writes a State's functions out as coarse text files and starts regrid2x and regrid2x-check on
 * them. A test calls write_state, then regrid, then check or check_after; these pass nothing to
 * each other but the files in the folder. The programs run through run_in or run_tool, which hand
 * back an Outcome.
 */
#include "checkrun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace check_support {

using namespace testing_support;

State nan_state() {
  State s;
  s.ALPHA = [](double x, double z) {
    // Centres lie h apart, so a tolerance of h / 4 picks one cell without comparing doubles for
    // equality.
    return std::fabs(x - 49.5 * h) < h / 4 && std::fabs(z - 24.5 * h) < h / 4 ? std::nan("") : 1.0;
  };
  s.MU = [](double, double) { return std::nan(""); };
  return s;
}

void write_state(const path& dir, const State& s) {
  std::string f, u, w;
  char line[256];
  for (int i = 2; i <= cx + 1; ++i) {
    for (int k = 2; k <= cz + 1; ++k) {
      const double x = (i - 1.5) * h, z = (k - 1.5) * h;
      // Seventeen digits bring a double back unchanged when read.
      std::snprintf(line, sizeof line, "%.17g %.17g %.17g %.17g %.17g %.17g\n", x, z, s.TEMP(x, z), s.ALPHA(x, z),
                    s.PRESS(x, z), s.MU(x, z));
      f += line;
    }
  }
  // u-points lie on the cells' sides, so there is one more in x: i = 1 gives x = 0, i = 513 gives
  // x = 4.
  for (int i = 1; i <= cx + 1; ++i) {
    for (int k = 2; k <= cz + 1; ++k) {
      const double x = (i - 1) * h, z = (k - 1.5) * h;
      std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", x, z, s.U(x, z));
      u += line;
    }
  }
  for (int i = 2; i <= cx + 1; ++i) {
    for (int k = 1; k <= cz + 1; ++k) {
      const double x = (i - 1.5) * h, z = (k - 1) * h;
      std::snprintf(line, sizeof line, "%.17g %.17g %.17g 0\n", x, z, s.W(x, z));
      w += line;
    }
  }
  write_file(dir / "f123", f);
  write_file(dir / "u123", u);
  write_file(dir / "w123", w);
}

void regrid(const path& dir) {
  const Outcome o = run_tool(dir, "1\n2\n3\n");
  ASSERT_EQ(o.status, 0) << o.err;
}

Outcome check(const path& dir, std::vector<std::string> args, const Launch& how) {
  args.insert(args.begin(), REGRID2X_CHECK_EXE);
  return run_in(dir, args, std::nullopt, how);
}

Outcome check_after(const path& dir, const std::string& limits, std::vector<std::string> args) {
  // $0 is the check and $@ its arguments. exec puts it in the shell's place, so the limits stay in
  // force and the status is the check's own.
  args.insert(args.begin(), {"sh", "-c", limits + "; exec \"$0\" \"$@\"", REGRID2X_CHECK_EXE});
  return run_in(dir, args, std::nullopt);
}

std::vector<std::string> temporaries(const path& dir) {
  std::vector<std::string> t;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string e = entry.path().filename().string();
    // For .s.png.AbCdEf, 13 characters long, the second dot is at 13 - 7 = 6.
    if (e.size() > 8 && e[0] == '.' && e.compare(e.size() - 7, 1, ".") == 0) t.push_back(e);
  }
  return t;
}

testing::AssertionResult valid_json(const testing_support::Scratch& dir, const std::string& schema,
                                    const std::vector<std::string>& objects) {
  std::vector<std::string> argv = {REGRID2X_PYTHON, REGRID2X_SOURCE_DIR "/tests/support/validate_json.py",
                                   REGRID2X_SOURCE_DIR "/docs/" + schema};
  for (std::size_t n = 0; n < objects.size(); ++n) {
    const std::string name = "object" + std::to_string(n) + ".json";
    testing_support::write_file(dir / name, objects[n]);
    argv.push_back((dir / name).string());
  }
  const testing_support::Outcome o = testing_support::run_in(dir.path(), argv, std::nullopt);
  if (o.status == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << o.err;
}

}  // namespace check_support
