// The files that regrid2x-check writes, the picture and the NetCDF copy:
// whole or not at all where a rename can put them in place, written in
// place where a rename would cut a link or replace a device, and never over
// one of the state's files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/checkrun.h"
#include "support/runner.h"

namespace {

using namespace testing_support;
using namespace check_support;

struct stat stat_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st;
}

// A folder with the sample state regridded, the report of a plain check,
// and the NetCDF copy as a new file gets it.  The copy holds its own name,
// bare, so every copy here is named state.nc, each in a folder of its own.
class Outputs : public ::testing::Test {
 protected:
  void SetUp() override {
    copy_sample_state(dir.path());
    regrid(dir.path());
    plain = check(dir.path(), {"1", "2", "3"});
    ASSERT_EQ(plain.status, 0);
    for (const char* folder : {"fresh", "old", "link", "target", "a", "b", "pipe"}) fs::create_directory(dir / folder);
    ASSERT_EQ(check(dir.path(), {"--netcdf", "fresh/state.nc", "1", "2", "3"}).status, 0);
    fresh = read_file(dir / "fresh/state.nc");
  }
  Outcome netcdf(const std::string& path) { return check(dir.path(), {"--netcdf", path, "1", "2", "3"}); }

  Scratch dir;
  Outcome plain;
  std::string fresh;
};

TEST_F(Outputs, EachKindOfPath) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(stat_of(dir / "fresh/state.nc").st_mode & 07777, 0666 & ~mask) << "a new file: 0666 less the umask";

  // A regular file: replaced by a new one, with its mode.
  write_file(dir / "old/state.nc", "old");
  ::chmod((dir / "old/state.nc").c_str(), 0640);
  const ino_t old_inode = stat_of(dir / "old/state.nc").st_ino;
  ASSERT_EQ(netcdf("old/state.nc").status, 0);
  EXPECT_TRUE(read_file(dir / "old/state.nc") == fresh);
  EXPECT_EQ(stat_of(dir / "old/state.nc").st_mode & 07777, 0640u);
  EXPECT_NE(stat_of(dir / "old/state.nc").st_ino, old_inode) << "renamed into place";

  // A symbolic link: still a link, its target written.
  write_file(dir / "target/state.nc", "old");
  fs::create_symlink("../target/state.nc", dir / "link/state.nc");
  ASSERT_EQ(netcdf("link/state.nc").status, 0);
  EXPECT_TRUE(fs::is_symlink(dir / "link/state.nc"));
  EXPECT_TRUE(read_file(dir / "target/state.nc") == fresh);

  // Two links of one file: written in place, both names see it.
  write_file(dir / "a/state.nc", "old");
  fs::create_hard_link(dir / "a/state.nc", dir / "b/state.nc");
  const ino_t shared = stat_of(dir / "a/state.nc").st_ino;
  ASSERT_EQ(netcdf("b/state.nc").status, 0);
  EXPECT_EQ(stat_of(dir / "a/state.nc").st_ino, shared);
  EXPECT_EQ(stat_of(dir / "b/state.nc").st_ino, shared);
  EXPECT_TRUE(read_file(dir / "a/state.nc") == fresh);

  // A device, and a FIFO that something reads: written in place.
  EXPECT_EQ(netcdf("/dev/null").status, 0);
  EXPECT_TRUE(S_ISCHR(stat_of("/dev/null").st_mode));
  ASSERT_EQ(::mkfifo((dir / "pipe/state.nc").c_str(), 0644), 0);
  // The shell holds the FIFO open for reading and writing while the check
  // runs, so that the reader is there before the check opens it and sees
  // the end only once the check has closed it.
  const Outcome piped = run_in(dir.path(),
                               {"sh", "-c",
                                "exec 3<>pipe/state.nc; cat pipe/state.nc >got.nc 3>&- & "
                                "\"$0\" --netcdf pipe/state.nc 1 2 3 >/dev/null 3>&-; s=$?; exec 3>&-; wait; exit $s",
                                REGRID2X_CHECK_EXE},
                               std::nullopt);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(read_file(dir / "got.nc") == fresh);
  for (const char* folder : {"", "fresh", "old", "link", "target", "a", "b", "pipe"}) {
    EXPECT_EQ(temporaries(dir / folder), std::vector<std::string>{}) << folder;
  }
}

TEST_F(Outputs, RefusedPathsAfterTheReport) {
  const std::string u = read_file(dir / "u123hr"), f = read_file(dir / "f123");
  fs::create_symlink("f123", dir / "coarse.nc");
  fs::create_directory(dir / "folder.nc");
  ASSERT_EQ(::mkfifo((dir / "fifo.nc").c_str(), 0644), 0);
  const struct {
    std::string path;
    std::string why;
  } cases[] = {{(dir / "no" / "such" / "folder.nc").string(), "No such file or directory"},
               {"u123hr", "its name is a state file's; nothing was written"},
               {"coarse.nc", "it leads to the state file f123; nothing was written"},
               {"folder.nc", "Is a directory"},
               {"fifo.nc", "No such device or address"},  // nobody reads it: no wait for ever
               {"/dev/full", "No space left on device"}};
  Launch bounded;
  bounded.timeout_seconds = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Outcome o = check(dir.path(), {"--netcdf", c.path, "1", "2", "3"}, bounded);
    EXPECT_EQ(o.status, 3);
    // A state's file is refused before anything is read; any other failure
    // is said after the report.
    const bool state_file = c.path == "u123hr" || c.path == "coarse.nc";
    EXPECT_EQ(o.out, state_file ? "" : plain.out) << "the report first, as without --netcdf";
    EXPECT_EQ(o.err, "regrid2x-check: cannot write the NetCDF file " + c.path + ": " + c.why + "\n");
  }
  EXPECT_TRUE(read_file(dir / "u123hr") == u && read_file(dir / "f123") == f) << "an input is never written over";
  EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>{});

  // The picture and the copy in one file: refused before anything is read.
  fs::create_symlink("one.png", dir / "other.nc");
  for (const auto& [png, nc] : {std::pair{"one.png", "one.png"}, std::pair{"./one.png", "other.nc"}}) {
    const Outcome o = check(dir.path(), {"--png", png, "--netcdf", nc, "1", "2", "3"});
    EXPECT_EQ(o.status, 2) << png << " " << nc;
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("the picture and the NetCDF file would be one file"), std::string::npos) << o.err;
  }
  EXPECT_FALSE(fs::exists(dir / "one.png"));
}

// A write that fails half-way (here beyond the file-size limit) leaves no
// file and no temporary, and an old file as it was.
TEST_F(Outputs, FailureHalfWayLeavesNoPartialFile) {
  write_file(dir / "old.png", "old");
  write_file(dir / "old.nc", "old");
  const ino_t png_inode = stat_of(dir / "old.png").st_ino;
  for (const auto& [option, what] : {std::pair{"--png", "picture"}, std::pair{"--netcdf", "NetCDF file"}}) {
    for (const std::string name : {"new", "old"}) {
      const std::string path = name + (option == std::string("--png") ? ".png" : ".nc");
      SCOPED_TRACE(path);
      const Outcome o = check_after(dir.path(), "ulimit -f 1024", {option, path, "1", "2", "3"});
      EXPECT_EQ(o.status, 3);
      EXPECT_EQ(o.out, plain.out);
      EXPECT_EQ(o.err, std::string("regrid2x-check: cannot write the ") + what + " " + path + ": File too large\n");
      if (name == "new") {
        EXPECT_FALSE(fs::exists(dir / path));
      } else {
        EXPECT_EQ(read_file(dir / path), "old");
      }
    }
  }
  EXPECT_EQ(stat_of(dir / "old.png").st_ino, png_inode);
  EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>{});
}

// A check ended by a signal at any moment leaves the old file or the whole
// new one, and no temporary.
TEST_F(Outputs, EndedBySignalAtAnyMoment) {
  int ended = 0;
  for (int ms = 40; ms <= 400; ms += 20) {
    write_file(dir / "state.nc", "old");
    const std::string delay = std::to_string(ms / 1000.0);
    const Outcome o = run_in(dir.path(),
                             {"sh", "-c",
                              "\"$0\" --netcdf state.nc 1 2 3 >/dev/null & p=$!; sleep " + delay +
                                  "; kill -TERM $p 2>/dev/null; wait $p; echo $?",
                              REGRID2X_CHECK_EXE},
                             std::nullopt);
    const std::string status = o.out.substr(0, o.out.find('\n'));
    SCOPED_TRACE("killed after " + delay + " s, status " + status);
    const std::string now = read_file(dir / "state.nc");
    EXPECT_TRUE(now == "old" || now == fresh) << now.size() << " bytes";
    EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>{});
    ended += status == "143" ? 1 : 0;
  }
  EXPECT_GT(ended, 0) << "no run was ended by the signal";
}

// A folder that takes no new name as another user: a file there that the
// user may write is written in place, as it always could be; a new one is
// refused.
TEST_F(Outputs, FolderThatTakesNoNewName) {
  fs::create_directory(dir / "locked");
  write_file(dir / "locked" / "state.nc", "old");
  fs::permissions(dir / "locked" / "state.nc",
                  fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec);
  fs::permissions(dir / "locked", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
  const fs::path copy = dir / ".regrid2x-check";
  fs::copy_file(REGRID2X_CHECK_EXE, copy);
  const auto as_other_user = [&](const std::string& path) {
    std::vector<std::string> argv = {copy.string(), "--netcdf", path, "1", "2", "3"};
    if (::geteuid() == 0) argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    if (::geteuid() != 0) fs::permissions(dir / "locked", fs::perms::owner_write, fs::perm_options::remove);
    return run_in(dir.path(), argv, std::nullopt);
  };
  const ino_t inode = stat_of(dir / "locked" / "state.nc").st_ino;
  const Outcome old = as_other_user("locked/state.nc");
  EXPECT_EQ(old.status, 0) << old.err;
  EXPECT_TRUE(read_file(dir / "locked" / "state.nc") == fresh);
  EXPECT_EQ(stat_of(dir / "locked" / "state.nc").st_ino, inode);
  const Outcome refused = as_other_user("locked/new.nc");
  EXPECT_EQ(refused.status, 3);
  EXPECT_EQ(refused.err, "regrid2x-check: cannot write the NetCDF file locked/new.nc: Permission denied\n");
  EXPECT_FALSE(fs::exists(dir / "locked" / "new.nc"));
}

}  // namespace
