// No output that is not itself a state's file (a NetCDF file, a picture, a
// campaign's files) ever takes a state file's place: not by its name, not
// through a link, not as a hard link, and not as a file the command reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "support/checkrun.h"
#include "support/runner.h"

namespace {

using namespace testing_support;

// The folder as it stands: each entry's kind and bytes.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> held;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (fs::is_symlink(entry.symlink_status())) {
      held[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_regular_file(entry.status())) {
      held[name] = read_file(entry.path());
    } else {
      held[name] = "other";
    }
  }
  return held;
}

TEST(StateGuard, NoOutputTakesAStateFile) {
  Scratch dir;
  copy_sample_state(dir.path());
  check_support::regrid(dir.path());
  ASSERT_EQ(run_in(dir.path(), {MAKESTATE_EXE, "1", "0", "3"}, std::nullopt).status, 0);
  ASSERT_EQ(run_in(dir.path(), {MAKESTATE_EXE, "1", "2", "0"}, std::nullopt).status, 0);
  fs::create_symlink("f123hr", dir / "out.nc");
  fs::create_symlink("w1 3hr", dir / "dangling.nc");
  fs::create_symlink("out.nc", dir / "chain.png");
  ASSERT_EQ(::link((dir / "u123hr").c_str(), (dir / "hard.nc").c_str()), 0);
  const struct {
    std::vector<std::string> argv;
    const char* err_has;
  } cases[] = {
      {{REGRID2X_EXPORT_EXE, "f123hr", "1", "2", "3"}, "f123hr: its name is a state file's"},
      {{REGRID2X_EXPORT_EXE, "f1 3", "1", "2", "3"}, "f1 3: its name is a state file's"},
      {{REGRID2X_EXPORT_EXE, "./w", "1", "2", "3"}, "its name is a state file's"},
      {{REGRID2X_EXPORT_EXE, "out.nc", "1", "2", "3"}, "out.nc: it leads to the state file f123hr"},
      {{REGRID2X_EXPORT_EXE, "dangling.nc", "1", "2", "3"}, "it leads to the state file w1 3hr"},
      {{REGRID2X_EXPORT_EXE, "hard.nc", "1", "2", "3"}, "it is the state file"},
      {{REGRID2X_EXPORT_EXE, "--fine", "hard.nc", "1", "2", "3"}, "it is the file u123hr that this command reads"},
      {{REGRID2X_DIFF_EXE, "--netcdf", "f12", "f12 hr", "f12 hr"}, "f12: its name is a state file's"},
      {{REGRID2X_DIFF_EXE, "--png", "chain.png", "f123", "f1 3"}, "it leads to the state file"},
      {{REGRID2X_DIFF_EXE, "--json", "--netcdf", "hard.nc", "f123", "f1 3"}, "it is the file"},
      {{REGRID2X_CHECK_EXE, "--png", "u123", "1", "2", "3"}, "u123: its name is a state file's"},
      {{REGRID2X_CHECK_EXE, "--netcdf", "out.nc", "1", "2", "3"}, "it leads to the state file f123hr"},
      {{REGRID2X_CHECK_EXE, "--json", "--png", "f1", "1", "2", "3"}, "its name is a state file's"},
  };
  const auto before = snapshot(dir.path());
  for (const auto& c : cases) {
    const Outcome o = run_in(dir.path(), c.argv, std::nullopt);
    SCOPED_TRACE(testing::PrintToString(c.argv) + "\n" + o.err);
    EXPECT_EQ(o.status, 3);
    EXPECT_NE(o.err.find(c.err_has), std::string::npos);
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << "one line";
    EXPECT_TRUE(snapshot(dir.path()) == before) << "a file was written or changed";
  }
  // Names of no state's file are written as ever.
  const Outcome o = run_in(dir.path(), {REGRID2X_EXPORT_EXE, "f1234", "1", "2", "3"}, std::nullopt);
  EXPECT_EQ(o.status, 0) << o.err;
}

}  // namespace
