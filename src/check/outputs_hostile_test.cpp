// The outputs of regrid2x-check in shared folders and under batch systems:
// the library's hidden input files, a folder moved during the write, the
// signals of CPU limits and real-time signals, files that may be written
// in place but not renamed over, links, shared groups, odd paths, one FIFO
// for both outputs, a libcrypto without SHA-256, control bytes in a line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/checkrun.h"
#include "support/parallel.h"
#include "support/runner.h"

namespace {

using namespace testing_support;
using namespace check_support;
using json = nlohmann::json;

// A shell script run in dir with "$0" the check (a copy in dir that any
// user may run).
Outcome script(const fs::path& dir, const std::string& text) {
  const fs::path copy = dir / ".regrid2x-check";
  if (!fs::exists(copy)) {
    fs::copy_file(REGRID2X_CHECK_EXE, copy);
    fs::permissions(copy, fs::perms::all);
  }
  Launch bounded;
  bounded.timeout_seconds = 60;
  return run_in(dir, {"sh", "-c", text, copy.string()}, std::nullopt, bounded);
}

// As nobody, with the supplementary groups given, when the tests run as
// root.
std::string as_nobody(const std::string& groups = "") {
  if (::geteuid() != 0) return "";
  return groups.empty() ? "setpriv --reuid=65534 --regid=65534 --clear-groups "
                        : "setpriv --reuid=65534 --regid=65534 --groups=" + groups + " ";
}

class HostileOutputs : public ::testing::Test {
 protected:
  void SetUp() override {
    copy_sample_state(dir.path());
    regrid(dir.path());
    fs::create_directory(dir / "fresh");
    ASSERT_EQ(check(dir.path(), {"--netcdf", "fresh/state.nc", "1", "2", "3"}).status, 0);
    fresh = read_file(dir / "fresh/state.nc");
  }
  Scratch dir;
  std::string fresh;
};

// No rc file in the folder or in $HOME, and no AWS file, is opened: FIFOs
// and /dev/zero under those names would hang the copy or grow it.
TEST_F(HostileOutputs, LibraryReadsNoHiddenInputFile) {
  fs::create_directories(dir / "home/.aws");
  for (const char* name : {".ncrc", "home/.dodsrc", "home/.aws/config"}) {
    ASSERT_EQ(::mkfifo((dir / name).c_str(), 0644), 0) << name;
  }
  fs::create_symlink("/dev/zero", dir / ".daprc");
  fs::create_symlink("/dev/zero", dir / "home/.aws/credentials");
  write_file(dir / "home/.ncrc", "[malformed\nHTTP.VERBOSE=\n");
  const Outcome o = script(dir.path(), "HOME=\"$PWD/home\" exec \"$0\" --netcdf state.nc 1 2 3 >/dev/null");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "") << "nothing of the library's on standard error";
  EXPECT_TRUE(read_file(dir / "state.nc") == fresh);
}

// The folder moved while the copy is written: the temporary is removed
// where it is, nothing is renamed, and the check says why.
TEST_F(HostileOutputs, FolderMovedWhileWritten) {
  fs::create_directory(dir / "out");
  const Outcome o = script(dir.path(),
                           "\"$0\" --netcdf out/x.nc 1 2 3 >/dev/null 2>err & p=$!\n"
                           "while kill -0 $p 2>/dev/null && ! ls out/.x.nc.* >/dev/null 2>&1; do :; done\n"
                           "mv out out.moved && mkdir out\n"
                           "wait $p; echo $?; cat err");
  if (!fs::exists(dir / "out.moved")) GTEST_SKIP() << "the check ended before the folder could be moved";
  EXPECT_EQ(o.out,
            "3\nregrid2x-check: cannot write the NetCDF file out/x.nc: the folder was moved while it was written\n");
  EXPECT_EQ(temporaries(dir / "out.moved"), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(dir / "out.moved/x.nc"));
  EXPECT_FALSE(fs::exists(dir / "out/x.nc"));
}

// The signals of CPU limits, profilers and the real-time range remove the
// temporary, and the check dies of them as before.
TEST_F(HostileOutputs, EveryEndingSignalRemovesTheTemporary) {
  for (const int sig :
       {SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS, SIGIO, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX}) {
    SCOPED_TRACE(sig);
    write_file(dir / "state.nc", "old");
    const Outcome o = script(dir.path(),
                             "\"$0\" --netcdf state.nc 1 2 3 >/dev/null & p=$!\n"
                             "while kill -0 $p 2>/dev/null && ! ls .state.nc.* >/dev/null 2>&1; do :; done\n"
                             "kill -" +
                                 std::to_string(sig) + " $p; wait $p; echo $?");
    EXPECT_EQ(o.out, std::to_string(128 + sig) + "\n");
    EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(read_file(dir / "state.nc"), "old");
  }
}

// Another user's 0666 file in a sticky folder takes no rename, yet may be
// written: it is written in place, as `cat > file` would.
TEST_F(HostileOutputs, FileThatMayBeWrittenButNotRenamedOver) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs another user's file";
  fs::create_directory(dir / "shared");
  fs::permissions(dir / "shared", fs::perms::all | fs::perms::sticky_bit);
  write_file(dir / "shared/state.nc", "old");
  fs::permissions(dir / "shared/state.nc", static_cast<fs::perms>(0666));
  struct stat before {};
  ASSERT_EQ(::stat((dir / "shared/state.nc").c_str(), &before), 0);
  const Outcome o = script(dir.path(), as_nobody() + "\"$0\" --netcdf shared/state.nc 1 2 3 >/dev/null");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(read_file(dir / "shared/state.nc") == fresh);
  struct stat after {};
  ASSERT_EQ(::stat((dir / "shared/state.nc").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
  EXPECT_EQ(after.st_uid, 0u) << "still root's";
  EXPECT_EQ(temporaries(dir / "shared"), std::vector<std::string>{});
}

// A shared file rewritten by a member of its group keeps its group.
TEST_F(HostileOutputs, GroupOfASharedFileKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs another user";
  fs::create_directory(dir / "group");
  ASSERT_EQ(::chown((dir / "group").c_str(), 65534, 65534), 0);
  write_file(dir / "group/state.nc", "old");
  ASSERT_EQ(::chown((dir / "group/state.nc").c_str(), 0, 100), 0);
  fs::permissions(dir / "group/state.nc", static_cast<fs::perms>(0664));
  const Outcome o = script(dir.path(), as_nobody("100") + "\"$0\" --netcdf group/state.nc 1 2 3 >/dev/null");
  EXPECT_EQ(o.status, 0) << o.err;
  struct stat after {};
  ASSERT_EQ(::stat((dir / "group/state.nc").c_str(), &after), 0);
  EXPECT_EQ(after.st_gid, 100u) << "the group kept where only the group can be";
  EXPECT_EQ(after.st_mode & 07777, 0664u);
  EXPECT_TRUE(read_file(dir / "group/state.nc") == fresh);
}

// A symbolic link: the file it leads to is replaced whole by a rename
// beside it, so a failure half-way leaves it as it was; the link stays.
TEST_F(HostileOutputs, LinkTargetNeverHalfWritten) {
  fs::create_directory(dir / "target");
  write_file(dir / "target/state.nc", "old");
  fs::create_directory(dir / "link");
  fs::create_symlink("../target/state.nc", dir / "link/state.nc");
  const Outcome cut = check_after(dir.path(), "ulimit -f 1000", {"--netcdf", "link/state.nc", "1", "2", "3"});
  EXPECT_EQ(cut.status, 3);
  EXPECT_EQ(read_file(dir / "target/state.nc"), "old");
  EXPECT_EQ(temporaries(dir / "target"), std::vector<std::string>{});
  const Outcome whole = check(dir.path(), {"--netcdf", "link/state.nc", "1", "2", "3"});
  EXPECT_EQ(whole.status, 0) << whole.err;
  EXPECT_TRUE(fs::is_symlink(dir / "link/state.nc"));
  EXPECT_TRUE(read_file(dir / "target/state.nc") == fresh);
}

// Paths that are no file name get the system's reason; one FIFO or device
// for both outputs is the usage error of one file for both.
TEST_F(HostileOutputs, OddPaths) {
  fs::create_directory(dir / "folder");
  write_file(dir / "file", "");
  const struct {
    const char* path;
    const char* why;
  } cases[] = {{"folder/", "Is a directory"},
               {"file/", "Not a directory"},
               {"missing/", "Is a directory"},
               {"/", "Is a directory"}};
  for (const auto& c : cases) {
    const Outcome o = check(dir.path(), {"--netcdf", c.path, "1", "2", "3"});
    EXPECT_EQ(o.status, 3) << c.path;
    EXPECT_EQ(o.err, std::string("regrid2x-check: cannot write the NetCDF file ") + c.path + ": " + c.why + "\n");
  }
  ASSERT_EQ(::mkfifo((dir / "ff").c_str(), 0644), 0);
  const Outcome fifo = check(dir.path(), {"--png", "ff", "--netcdf", "ff", "1", "2", "3"});
  EXPECT_EQ(fifo.status, 2);
  EXPECT_EQ(fifo.out, "");
  const Outcome null = check(dir.path(), {"--png", "/dev/null", "--netcdf", "/dev/null", "1", "2", "3"});
  EXPECT_EQ(null.status, 0) << "the null device takes both";
}

// A libcrypto whose configuration loads no provider of SHA-256.
TEST_F(HostileOutputs, NoSha256) {
  write_file(dir / "null.cnf",
             "openssl_conf = init\n[init]\nproviders = providers\n[providers]\nnull = null\n[null]\nactivate = 1\n");
  const Outcome o = script(dir.path(), "OPENSSL_CONF=\"$PWD/null.cnf\" exec \"$0\" --json 1 2 3");
  EXPECT_EQ(o.status, 3);
  EXPECT_NE(o.err.find("regrid2x-check: SHA-256 is not available: "), std::string::npos) << o.err;
  const json j = json::parse(o.out);
  EXPECT_EQ(j["status"], 3);
  EXPECT_EQ(j["diagnostic"].get<std::string>() + "\n", o.err);
}

// libcrypto that has SHA-256 but fails while it hashes (preloaded from
// tests/support/interpose.cpp): status 3 with the reason, as for none.
TEST_F(HostileOutputs, Sha256FailingWhileItHashes) {
  const Outcome o = script(dir.path(), std::string("LD_PRELOAD=") + REGRID2X_INTERPOSE +
                                           " ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"
                                           " REGRID2X_TEST_FAIL_DIGEST=1 exec \"$0\" --json 1 2 3");
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.err, "regrid2x-check: SHA-256 failed: no reason given\n");
  const json j = json::parse(o.out);
  EXPECT_EQ(j["status"], 3);
  EXPECT_EQ(j["diagnostic"].get<std::string>() + "\n", o.err);
}

// A close that a signal interrupts has closed the file on Linux: the
// outputs are written, not failed.
TEST_F(HostileOutputs, AnInterruptedCloseIsNoFailedWrite) {
  const Outcome o =
      script(dir.path(), std::string("LD_PRELOAD=") + REGRID2X_INTERPOSE +
                             " ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"
                             " REGRID2X_TEST_CLOSE_INTERRUPTED=1 exec \"$0\" --png p.png --netcdf c.nc 1 2 3");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_GT(fs::file_size(dir / "p.png"), 0u);
  EXPECT_GT(fs::file_size(dir / "c.nc"), 0u);
  EXPECT_TRUE(temporaries(dir.path()).empty());
}

// The C1 controls in a differing line are shown as escapes, as the C0 ones.
TEST_F(HostileOutputs, ControlBytesInTheTable) {
  std::string f = read_file(dir / "f123hr");
  f.insert(9 * 72 + 71,
           " \x1b[31m\xc2\x9b"
           "2J\x07");
  write_file(dir / "f123hr", f);
  const Outcome o = check(dir.path(), {"1", "2", "3"});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.out.find("1.4076E-04 \\u001b[31m\\u009b2J\\u0007\"\n"), std::string::npos) << escaped(o.out);
  EXPECT_EQ(o.out.find("\xc2\x9b"), std::string::npos);
}

// A netCDF-4 file written under every limit of address space at which the
// program starts: the run ends with its documented status, never a signal
// (HDF5 crashed where an allocation of its own failed), and the JSON's
// status is the exit status.  41 where memory or libnetcdf cannot be had,
// 3 for any other failure to write.  The edge where the write succeeds is
// found, then every limit below it swept, where the library loads and
// writes with too little room.
TEST(NetcdfFour, UnderEveryMemoryLimit) {
#ifdef REGRID2X_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve memory of their own";
#endif
  Scratch dir;
  copy_sample_state(dir.path());
  regrid(dir.path());
  fs::create_directories(dir / "b");
  for (const char* name : {"f123hr", "u123hr", "w123hr"}) fs::copy_file(dir / name, dir / "b" / name);
  const struct {
    const char* tool;
    std::vector<std::string> argv;
    bool json;
  } tools[] = {
      {"check", {REGRID2X_CHECK_EXE, "--json", "--netcdf-format", "4", "--netcdf", "OUT", "1", "2", "3"}, true},
      {"diff", {REGRID2X_DIFF_EXE, "--json", "--netcdf-format", "4", "--netcdf", "OUT", "f123hr", "b/f123hr"}, true},
      {"export", {REGRID2X_EXPORT_EXE, "--netcdf-format", "4", "OUT", "1", "2", "3"}, false},
  };
  for (const auto& t : tools) {
    SCOPED_TRACE(t.tool);
    Findings wrong;
    const auto status_at = [&](long kib) {
      std::string out = std::string(t.tool) + std::to_string(kib) + ".nc",
                  command = "ulimit -v " + std::to_string(kib) + "; exec";
      for (const std::string& arg : t.argv) command += " '" + (arg == "OUT" ? out : arg) + "'";
      const Outcome o = run_in(dir.path(), {"sh", "-c", command}, std::nullopt);
      const bool documented = o.status == 0 || o.status == 3 || o.status == 41 || (o.status == 127 && kib < 20000);
      const bool lacking = o.err.find("cannot load libnetcdf") != std::string::npos ||
                           o.err.find("cannot have the memory") != std::string::npos;
      if (!documented || (lacking && o.status != 41)) {
        wrong.add("ulimit -v " + std::to_string(kib) + ": status " + std::to_string(o.status) + " " + o.err);
      }
      if (t.json && o.status != 127) {
        const json j = json::parse(o.out, nullptr, false);
        if (!j.is_object() || j["status"] != o.status) wrong.add("ulimit -v " + std::to_string(kib) + ": " + o.out);
      }
      fs::remove(dir / out);
      return o.status;
    };
    long enough = 1 << 20, too_little = 16000;
    ASSERT_EQ(status_at(enough), 0);
    while (enough - too_little > 2000) {
      const long mid = (enough + too_little) / 2;
      (status_at(mid) == 0 ? enough : too_little) = mid;
    }
    constexpr long below = 60000, step = 500;
    for_each_item(below / step, [&](std::size_t n) { (void)status_at(enough - static_cast<long>(n) * step); });
    EXPECT_EQ(wrong.count(), 0u) << wrong.first();
  }
}

}  // namespace
