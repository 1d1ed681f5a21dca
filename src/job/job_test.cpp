// regrid2x-job: the states of a folder found by their names, regridded and
// checked in name order, each answer written whole; and what it refuses
// before it writes anything.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/checkrun.h"
#include "support/runner.h"
#include "support/statefiles.h"

namespace {

using namespace testing_support;

// The job with the build's regrid2x and regrid2x-check first on the PATH
// (or with path as the whole PATH).
Outcome job(const fs::path& dir, const std::vector<std::string>& args, const std::string& path = "") {
  std::vector<std::string> argv = {"/usr/bin/env",
                                   "PATH=" + (path.empty() ? std::string(REGRID2X_BUILD_DIR) + ":/usr/bin:/bin" : path),
                                   REGRID2X_JOB_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_in(dir, argv, std::nullopt);
}

nlohmann::json answer(const fs::path& file) { return nlohmann::json::parse(read_file(file)); }

class Job : public ::testing::Test {
 protected:
  // The saves 0 0 1, 0 0 2 and 0 0 3 of a run in a folder named with a
  // blank, 0 0 2's U file cut short; beside them f*23 (a digit outside
  // 0..9) and f0 (no state's name), each with its u and w.
  void SetUp() override {
    fs::create_directories(run);
    for (const char* d : {"1", "2", "3"}) ASSERT_EQ(run_in(run, {MAKESTATE_EXE, "0", "0", d}, std::nullopt).status, 0);
    const std::string u = read_file(run / "u  2");
    write_file(run / "u  2", u.substr(0, u.size() / 2));
    for (const char* name : {"f*23", "u*23", "w*23", "f0", "u0", "w0"}) write_file(run / name, "");
  }
  Scratch dir;
  const fs::path run = dir / "run 7";
};

TEST_F(Job, EveryStateOfTheFolderInNameOrder) {
  write_file(run / "003.check.json", "an answer of an earlier run");
  const Outcome o = job(dir.path(), {"run 7"});
  EXPECT_EQ(o.status, 24) << "the first state that failed";
  EXPECT_EQ(o.out, "001  identical\n002  failed (24)\n003  identical\n");
  EXPECT_NE(o.err.find("run 7/f*23: a * stands for a digit outside 0..9"), std::string::npos) << o.err;
  EXPECT_EQ(answer(run / "001.check.json")["identical"], true);
  EXPECT_EQ(answer(run / "003.check.json")["identical"], true) << "never an earlier run's";
  const nlohmann::json failed = answer(run / "002.check.json");
  EXPECT_EQ(failed["status"], 24);
  EXPECT_EQ(
      failed["diagnostic"].get<std::string>().rfind("regrid2x: severe (24): end-of-file during read, unit 1, file", 0),
      0)
      << "regrid2x's own line, not the check's";
  EXPECT_NE(o.err.find("regrid2x: severe (24): end-of-file during read, unit 1, file"), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("regrid2x-check: severe"), std::string::npos)
      << "standard error names the tool the answer names";
  EXPECT_FALSE(fs::exists(run / "000.check.json")) << "f0 names no state";

  // The states given, run in name order, each once; with --netcdf their
  // copies; checked only, a fine file edited since is a state that differs.
  const Outcome given = job(dir.path(), {"--netcdf", "run 7", "0", "0", "3", "0", "0", "1", "0", "0", "3"});
  EXPECT_EQ(given.status, 0) << given.err;
  EXPECT_EQ(given.out, "001  identical\n003  identical\n");
  EXPECT_TRUE(fs::exists(run / "001.nc") && fs::exists(run / "003.nc"));
  std::string fine = read_file(run / "w  3hr");
  fine[100] = fine[100] == '1' ? '2' : '1';
  write_file(run / "w  3hr", fine);
  const Outcome checked = job(dir.path(), {"--check-only", "run 7", "0", "0", "3"});
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.out, "003  different\n");
  EXPECT_EQ(answer(run / "003.check.json")["verdict"], "different");
}

// Refused with a line and a status of its own, before anything is written.
TEST_F(Job, RefusedBeforeAnythingIsWritten) {
  fs::create_directories(dir / "empty");
  write_file(dir / "plain", "");
  const struct {
    std::vector<std::string> args;
    std::string path;
    int status;
    const char* err_has;
  } cases[] = {
      {{""}, "", 2, "the folder needs a name"},
      {{}, "", 2, "missing operand"},
      {{"run 7", "0", "0"}, "", 2, "the digits after DIR come in threes, N1 N2 N3 for each state: 2 were given"},
      {{"run 7", "0", "0", "x"}, "", 2, "regrid2x-job: "},
      {{"missing"}, "", 6, "cannot use the folder missing: No such file or directory"},
      {{"plain"}, "", 6, "cannot use the folder plain: it is no folder"},
      {{"empty"}, "", 7, "empty holds no state"},
      {{"run 7"}, "/nowhere", 127, "regrid2x is not on the PATH"},
      {{"--check-only", "run 7"}, "/nowhere", 127, "regrid2x-check is not on the PATH"},
  };
  for (const auto& c : cases) {
    const Outcome o = job(dir.path(), c.args, c.path);
    SCOPED_TRACE(o.err);
    EXPECT_EQ(o.status, c.status);
    EXPECT_NE(o.err.find(c.err_has), std::string::npos);
    EXPECT_EQ(o.out, "");
  }
  // A folder that its user may not list: the system's reason, as that
  // user (root lists every folder).
  fs::create_directories(dir / "locked");
  fs::permissions(dir / "locked",
                  fs::perms::owner_write | fs::perms::owner_exec | fs::perms::others_write | fs::perms::others_exec);
  const fs::path copy = dir / ".regrid2x-job";
  fs::copy_file(REGRID2X_JOB_EXE, copy);
  fs::permissions(copy, fs::perms::all);
  std::vector<std::string> as_user = {copy.string(), "locked"};
  if (::geteuid() == 0)
    as_user.insert(as_user.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  const Outcome locked = run_in(dir.path(), as_user, std::nullopt);
  EXPECT_EQ(locked.status, 6);
  EXPECT_EQ(locked.err, "regrid2x-job: cannot read the folder locked: Permission denied\n");
  fs::permissions(dir / "locked", fs::perms::owner_all);  // so that the scratch folder goes
  for (const auto& e : fs::recursive_directory_iterator(dir.path(), fs::directory_options::skip_permission_denied)) {
    EXPECT_NE(e.path().extension(), ".json") << e.path();
    // The scratch folder's own name is random, and may hold the letters.
    EXPECT_EQ(fs::relative(e.path(), dir.path()).string().find("hr"), std::string::npos) << e.path();
  }
}

// The tools are looked up once, as a shell would from the folder the job
// was started in, and run by that path; one found in the states' folder is
// refused, never run.
TEST_F(Job, ToolsFoundFromWhereTheJobStarts) {
  fs::create_directories(dir / "bin");
  for (const char* tool : {REGRID2X_EXE, REGRID2X_CHECK_EXE}) {
    fs::copy_file(tool, dir / "bin" / fs::path(tool).filename());
  }
  const Outcome relative = job(dir.path(), {"run 7", "0", "0", "1"}, "bin:/usr/bin:/bin");
  EXPECT_EQ(relative.status, 0) << relative.err;
  EXPECT_EQ(relative.out, "001  identical\n");
  EXPECT_EQ(answer(run / "001.check.json")["verdict"], "identical");

  // A program of the folder named like the check, and . on the PATH.
  fs::create_directories(dir / "nofine");
  ASSERT_EQ(run_in(dir / "nofine", {MAKESTATE_EXE, "1", "2", "3"}, std::nullopt).status, 0);
  write_file(dir / "nofine/regrid2x-check", "#!/bin/sh\necho '{\"verdict\":\"identical\"}'\n");
  fs::permissions(dir / "nofine/regrid2x-check", fs::perms::all);
  const Outcome planted = run_in(
      dir / "nofine", {"/usr/bin/env", "PATH=.:/usr/bin:/bin", REGRID2X_JOB_EXE, "--check-only", "."}, std::nullopt);
  EXPECT_EQ(planted.status, 127);
  EXPECT_NE(planted.err.find("regrid2x-check found on the PATH lies in the states' folder ."), std::string::npos)
      << planted.err;
  EXPECT_EQ(planted.out, "");
  EXPECT_FALSE(fs::exists(dir / "nofine/123.check.json"));
}

// What a state's answer holds when a step ends badly: always one whole
// object, the check's or the failure object, that says how it ended.  A
// state given by its digits whose coarse file is missing is not run, and
// nothing is made.
TEST_F(Job, EveryAnswerIsAWholeObject) {
  fs::create_directories(dir / "bin");
  const auto tool = [&](const char* name, const std::string& body) {
    write_file(dir / "bin" / name, "#!/bin/sh\n" + body + "\n");
    fs::permissions(dir / "bin" / name, fs::perms::all);
  };
  const std::string bin = (dir / "bin").string() + ":/usr/bin:/bin";
  const struct {
    const char* why;
    std::string regrid2x, check;
    int status;
    const char* diagnostic;
  } cases[] = {
      {"regrid2x killed", "kill -9 $$", "echo '{}'; exit 24", 137, "regrid2x was killed by signal 9 (Killed)"},
      {"the check killed after part of its answer", "exit 0", "printf '{\"schema_version\": 1, '; kill -9 $$", 137,
       "regrid2x-check was killed by signal 9 (Killed)"},
      {"the check's output no object", "exit 0", "echo 'No such file or directory'; exit 3", 3,
       "regrid2x-check ended without an answer, status 3"},
      {"regrid2x failing as the check then fails", "echo 'regrid2x: severe (59): syntax error' >&2; exit 59",
       "echo '{\"schema_version\": 1, \"status\": 59, \"diagnostic\": \"regrid2x-check: severe (59)\"}'; exit 59", 59,
       "regrid2x: severe (59): syntax error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    tool("regrid2x", "cat > /dev/null; " + c.regrid2x);
    tool("regrid2x-check", c.check);
    const Outcome o = job(dir.path(), {"run 7", "0", "0", "1"}, bin);
    EXPECT_EQ(o.status, c.status) << o.err;
    const nlohmann::json a = answer(run / "001.check.json");
    EXPECT_EQ(a["status"], c.status);
    EXPECT_EQ(a["diagnostic"], c.diagnostic);
  }
  fs::remove(run / "w  1");
  const Outcome missing = job(dir.path(), {"run 7", "0", "0", "1", "0", "0", "4"});
  EXPECT_EQ(missing.status, 24);
  EXPECT_EQ(missing.out, "001  failed (24)\n004  failed (24)\n");
  EXPECT_EQ(answer(run / "001.check.json")["diagnostic"], "run 7/w  1 is missing: the state has no such coarse file");
  EXPECT_EQ(answer(run / "004.check.json")["diagnostic"], "run 7/f  4 is missing: the state has no such coarse file");
  for (const char* name : {"f  4", "u  4", "w  4", "w  1", "f  4hr", "f  1hr"})
    EXPECT_FALSE(fs::exists(run / name)) << name;
}

// Two jobs on one state at once: the second waits for the first, and both
// answer identical.
TEST_F(Job, TwoJobsOnOneState) {
  std::vector<std::string> argv = {
      "sh", "-c",
      "PATH=\"$0:/usr/bin:/bin\"; \"$1\" 'run 7' 0 0 1 > a.out & \"$1\" 'run 7' 0 0 1 > b.out; "
      "s=$?; wait $!; echo $? $s",
      REGRID2X_BUILD_DIR, REGRID2X_JOB_EXE};
  for (int round = 0; round < 3; ++round) {
    const Outcome o = run_in(dir.path(), argv, std::nullopt);
    EXPECT_EQ(o.out, "0 0\n") << o.err;
    EXPECT_EQ(read_file(dir / "a.out"), "001  identical\n");
    EXPECT_EQ(read_file(dir / "b.out"), "001  identical\n");
  }
}

}  // namespace

namespace {

// The entries of a folder that are a job's private folders.
std::vector<std::string> private_folders(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().rfind(".regrid2x-job.", 0) == 0) found.push_back(e.path().filename());
  }
  return found;
}

// A fine name or an answer's name that is a symbolic link: the state is not
// run and nothing is written through the link; the answer handed back says
// why, and carries the list's identity.
TEST_F(Job, LinkedNamesAreNotRun) {
  fs::create_directories(dir / "other");
  ASSERT_EQ(run_in(dir / "other", {MAKESTATE_EXE, "0", "0", "1"}, std::nullopt).status, 0);
  const std::string other = read_file(dir / "other/f  1");
  fs::create_symlink("../other/f  1", run / "f  1hr");
  fs::create_symlink("../other/f  1", run / "003.check.json");
  const struct {
    const char* digit;
    const char* link;
  } cases[] = {{"1", "f  1hr is a symbolic link (to ../other/f  1)"},
               {"3", "003.check.json is a symbolic link (to ../other/f  1)"}};
  for (const auto& c : cases) {
    const Outcome o =
        job(dir.path(), {"--list-id", "0123abcd", "--hand-back", "back.json", "run 7", "0", "0", c.digit});
    SCOPED_TRACE(o.err);
    EXPECT_EQ(o.status, 8);
    EXPECT_EQ(o.out, std::string("00") + c.digit + "  failed (8)\n");
    EXPECT_NE(o.err.find("regrid2x-job: not run: run 7/" + std::string(c.link) + "; nothing was written\n"),
              std::string::npos);
    const nlohmann::json back = answer(dir / "back.json");
    EXPECT_EQ(back["status"], 8);
    EXPECT_NE(back["not_run"].get<std::string>().find(c.link), std::string::npos) << back.dump();
    EXPECT_EQ(back["list"], "0123abcd");
    EXPECT_TRUE(check_support::valid_json(dir, "regrid2x-check.schema.json", {read_file(dir / "back.json")}));
    EXPECT_TRUE(read_file(dir / "other/f  1") == other) << "written through the link";
  }
  EXPECT_TRUE(fs::is_symlink(run / "003.check.json"));
  EXPECT_FALSE(fs::exists(run / "u  1hr")) << "no fine file of a state not run";
  // The states whose names are free run as ever, each answer with the list.
  const Outcome o = job(dir.path(), {"--list-id", "0123abcd", "--hand-back", "back.json", "run 7", "0", "0", "2"});
  EXPECT_EQ(o.status, 24);
  EXPECT_EQ(answer(run / "002.check.json")["list"], "0123abcd");
  EXPECT_TRUE(read_file(run / "002.check.json") == read_file(dir / "back.json"));
  fs::remove(run / "003.check.json");  // the link
  ASSERT_EQ(job(dir.path(), {"--list-id", "0123abcd", "run 7", "0", "0", "3"}).status, 0);
  EXPECT_TRUE(check_support::valid_json(dir, "regrid2x-check.schema.json", {read_file(run / "003.check.json")}));
  EXPECT_EQ(answer(run / "002.check.json")["diagnostic"].get<std::string>(),
            "regrid2x: severe (24): end-of-file during read, unit 1, file " + fs::canonical(run).string() + "/u  2")
      << "the state's own folder named, not the private one";
  EXPECT_EQ(private_folders(run), std::vector<std::string>{});
}

// regrid2x writes the fine files in a private folder, and they are put in
// place together: a job terminated while regrid2x writes leaves the old
// fine files whole, and no private folder.
TEST_F(Job, AnInterruptLeavesTheOldFineFiles) {
  ASSERT_EQ(job(dir.path(), {"run 7", "0", "0", "1"}).status, 0);
  const std::string old = read_file(run / "f  1hr");
  fs::create_directories(dir / "bin");
  write_file(dir / "bin/regrid2x", "#!/bin/sh\nhead -c 1000 'f  1' > 'f  1hr'\necho $$ > \"$MARK\"\nexec sleep 60\n");
  fs::permissions(dir / "bin/regrid2x", fs::perms::owner_all);
  const Outcome o = run_in(dir.path(),
                           {"/bin/sh", "-c",
                            "MARK=$PWD/mark PATH=$PWD/bin:" REGRID2X_BUILD_DIR ":/usr/bin:/bin; export MARK PATH\n"
                            // The fake says it has begun through a FIFO, read
                            // as it is written (bounded, should it never be).
                            "mkfifo mark\n"
                            "'" REGRID2X_JOB_EXE "' 'run 7' 0 0 1 > /dev/null & job=$!\n"
                            "fake=$(timeout 120 cat mark)\n"
                            "kill -TERM $job; wait $job; s=$?; kill $fake; exit $s"},
                           std::nullopt);
  EXPECT_EQ(o.status, 128 + SIGTERM) << o.err;
  EXPECT_TRUE(read_file(run / "f  1hr") == old) << "a fine file cut short over the whole one";
  EXPECT_EQ(private_folders(run), std::vector<std::string>{});
  // One that a kill no program can catch left behind goes with the state's
  // next job.
  fs::create_directories(run / ".regrid2x-job.001.AbC123");
  write_file(run / ".regrid2x-job.001.AbC123/f  1hr", "cut");
  fs::remove(dir / "bin/regrid2x");
  ASSERT_EQ(job(dir.path(), {"run 7", "0", "0", "1"}).status, 0);
  EXPECT_EQ(private_folders(run), std::vector<std::string>{});
}

}  // namespace

namespace {

// States of other rungs beside regrid2x's own: each refined by
// regrid2x-refine and checked on its grid, its answer naming the grid; one
// of the top fails with a status of its own, and one of another grid with
// no regrid2x-refine on the PATH with 127, the others run all the same.
TEST(JobOnEveryRung, RefinesWhatIsNot512x128) {
  Scratch dir;
  const fs::path run = dir / "run";
  fs::create_directories(run);
  ASSERT_EQ(run_in(run, {MAKESTATE_EXE, "1", "2", "3"}, std::nullopt).status, 0);
  const fs::path small = dir / "small";
  fs::create_directories(small);
  testing_support::write_grid_state(small, regrid2x::GridCells::of_z(8),
                                    [](regrid2x::StateField, int, int, double x, double z) { return x * z; });
  for (const char* letter : {"f", "u", "w"}) {
    fs::rename(small / (std::string(letter) + "123"), run / (std::string(letter) + "124"));
  }
  // The top's first cell centre, h/2 = 2^-12, on the F file's first line:
  // all the job reads before it refuses the state.
  write_file(run / "f125", "0.000244140625 0.000244140625 1 1 1 1\n");
  write_file(run / "u125", "");
  write_file(run / "w125", "");
  const Outcome o = job(dir.path(), {"run"});
  EXPECT_EQ(o.out, "123  identical\n124  identical\n125  failed (11)\n") << o.err;
  EXPECT_EQ(o.status, 11);
  EXPECT_FALSE(answer(run / "123.check.json").contains("grid"));
  EXPECT_EQ(answer(run / "124.check.json")["grid"], "32x8");
  EXPECT_TRUE(fs::exists(run / "f124hr"));
  const nlohmann::json top = answer(run / "125.check.json");
  EXPECT_EQ(top["status"], 11);
  EXPECT_EQ(
      top["diagnostic"],
      "regrid2x-job: the state's grid 8192x2048 is the top of the family: it has no grid of twice the resolution");
  EXPECT_FALSE(fs::exists(run / "f125hr"));
  // --grid for every state: the coordinates of the others refuse it, as
  // the refine says.
  const Outcome asked = job(dir.path(), {"--grid", "32x8", "run", "1", "2", "4"});
  EXPECT_EQ(asked.out, "124  identical\n") << asked.err;
  // No regrid2x-refine on the PATH: only the state that needs it fails.
  const fs::path tools = dir / "tools";
  fs::create_directories(tools);
  for (const char* t : {"regrid2x", "regrid2x-check"}) {
    fs::create_symlink(fs::path(REGRID2X_BUILD_DIR) / t, tools / t);
  }
  const Outcome without = job(dir.path(), {"run", "1", "2", "3", "1", "2", "4"}, tools.string() + ":/usr/bin:/bin");
  EXPECT_EQ(without.out, "123  identical\n124  failed (127)\n") << without.err;
  EXPECT_EQ(answer(run / "124.check.json")["diagnostic"],
            "regrid2x-job: regrid2x-refine is not on the PATH, and the state's grid is 32x8");
}

}  // namespace
