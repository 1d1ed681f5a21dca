// regrid2x-restart, the way back from NetCDF: the copy of a state written
// back into its files, bit for bit, from the copy itself or from what
// xarray writes after an edit; and every input it refuses, writing nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/statefiles.h"
#include "io/reader/freeform.h"
#include "io/reader/records.h"
#include "support/checkrun.h"
#include "support/runner.h"
#include "support/statefiles.h"

namespace {

using namespace testing_support;
using namespace check_support;
using namespace regrid2x;

// The copy of each state, written back: the coarse files give the same
// doubles, and regrid2x on them the same fine files; --fine gives the fine
// files themselves.
class RoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(RoundTrip, BitForBit) {
  Scratch dir;
  make_state(dir.path(), GetParam());
  // netCDF-3, and netCDF-4 deflated, which is smaller.
  for (const std::string format : {"3", "4"}) {
    SCOPED_TRACE("netCDF-" + format);
    const std::string copy = "state" + format + ".nc";
    ASSERT_EQ(check(dir.path(), {"--netcdf-format", format, "--netcdf", copy, "1", "2", "3"}).status, 0);
    const fs::path coarse_dir = dir / ("coarse" + format), fine_dir = dir / ("fine" + format);
    fs::create_directories(coarse_dir);
    fs::create_directories(fine_dir);
    const Outcome coarse = restart(coarse_dir, {"../" + copy, "1", "2", "3"});
    ASSERT_EQ(coarse.status, 0) << coarse.err;
    EXPECT_EQ(coarse.out + coarse.err, "");
    expect_same_coarse_state(dir.path(), coarse_dir);
    regrid(coarse_dir);
    expect_same_fine_files(dir.path(), coarse_dir);
    const Outcome fine = restart(fine_dir, {"--fine", "../" + copy, "1", "2", "3"});
    ASSERT_EQ(fine.status, 0) << fine.err;
    expect_same_fine_files(dir.path(), fine_dir);
  }
  EXPECT_LT(fs::file_size(dir / "state4.nc") * 10, fs::file_size(dir / "state3.nc") * 6) << "at most 60 %";
}

INSTANTIATE_TEST_SUITE_P(States, RoundTrip, testing::Values("sample", "every_spelling"),
                         [](const auto& info) { return std::string(info.param); });

class Restart : public ::testing::Test {
 protected:
  void SetUp() override {
    copy_sample_state(dir.path());
    regrid(dir.path());
    ASSERT_EQ(check(dir.path(), {"--netcdf", "state.nc", "1", "2", "3"}).status, 0);
    fs::create_directories(dir / "out");
  }
  // Nothing of the state in out.
  void expect_nothing_written() { EXPECT_TRUE(fs::is_empty(dir / "out")); }
  Scratch dir;
};

// A netCDF-4 file as xarray writes it (with its _FillValue NaN attributes),
// one field transposed, a float field widened exactly.
TEST_F(Restart, WhatXarrayWritesBack) {
  const Outcome py = python(dir.path(),
                            "ds = xr.open_dataset('state.nc')\n"
                            "ds['U'] = ds.U.transpose()\n"
                            "ds['MU'] = ds.MU.astype('float32')\n"
                            "ds.to_netcdf('edited.nc')\n"
                            "xr.open_dataset('state.nc').to_netcdf('classic.nc', format='NETCDF3_CLASSIC')\n");
  ASSERT_EQ(py.status, 0) << py.err;
  const Outcome o = restart(dir / "out", {"../edited.nc", "1", "2", "3"});
  ASSERT_EQ(o.status, 0) << o.err;
  const auto a = read_coarse(dir.path()), b = read_coarse(dir / "out");
  EXPECT_EQ(differing_bits(a->a.U, b->a.U, file_of(StateField::U).coarse_points()), 0u) << "transposed back";
  const HeldPoints p = file_of(StateField::MU).coarse_points();
  for (int k = p.k_first(); k <= p.k_last(); ++k) {
    for (int i = p.i_first(); i <= p.i_last(); ++i) {
      ASSERT_EQ(b->a.MU(i, k), static_cast<double>(static_cast<float>(a->a.MU(i, k)))) << i << " " << k;
    }
  }
  fs::create_directories(dir / "classic");
  const Outcome classic = restart(dir / "classic", {"../classic.nc", "1", "2", "3"});
  ASSERT_EQ(classic.status, 0) << "netCDF-3 classic: " << classic.err;
  expect_same_coarse_state(dir.path(), dir / "classic");
}

// A copy of state.nc into target by netCDF4-python in the given format,
// each variable made with createVariable's further arguments `options` and
// its attributes but _FillValue, ALPHA written only by `write` (v the
// original, w the new one).
std::string netcdf4_copy(const std::string& target, const std::string& format, const std::string& options,
                         const std::string& write) {
  return "import netCDF4\n"
         "src = netCDF4.Dataset('state.nc')\n"
         "dst = netCDF4.Dataset('" +
         target + "', 'w', format='" + format +
         "')\n"
         "for d in src.dimensions.values(): dst.createDimension(d.name, len(d))\n"
         "for v in src.variables.values():\n"
         "    w = dst.createVariable(v.name, v.dtype, v.dimensions" +
         options +
         ")\n"
         "    w.setncatts({a: v.getncattr(a) for a in v.ncattrs() if a != '_FillValue'})\n"
         "    if v.name != 'ALPHA': w[:] = v[:]\n"
         "    else: " +
         write +
         "\n"
         "dst.close()\n";
}

// bad.nc with ALPHA defined without a _FillValue and written only by write.
std::string unwritten(const std::string& format, const std::string& write) {
  return netcdf4_copy("bad.nc", format, "", write);
}

// Inputs that cannot be used: one line naming the file, the variable and
// the point, status 4, and nothing written.
TEST_F(Restart, RefusedInputs) {
  const struct {
    const char* why;
    std::string edit;  // xarray, from ds into bad.nc
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"a variable missing", "ds.drop_vars('PRESS').to_netcdf('bad.nc')", {}, "bad.nc: the variable PRESS is missing"},
      {"the wrong shape",
       "ds.isel(X=slice(0, 511)).to_netcdf('bad.nc')",
       {},
       "bad.nc: the dimensions X = 511 and Z = 128 of TEMP are no grid of the family"},
      {"a coordinate cut",
       "ds.isel(X_U=slice(0, 512)).to_netcdf('bad.nc')",
       {},
       "bad.nc: the variable X_U has 512 values, not 513"},
      {"a missing value",
       "ds['ALPHA'][5, 7] = -1.0\nds['ALPHA'].encoding['_FillValue'] = -1.0\nds.to_netcdf('bad.nc')",
       {},
       "bad.nc: the variable ALPHA has the missing value -1 at (i, k) = (9, 7), x = 0.05859375, z = 0.04296875"},
      {"no W_EXTRA", "ds.drop_vars('W_EXTRA').to_netcdf('bad.nc')", {}, "bad.nc: the variable W_EXTRA is missing"},
      {"not a NetCDF file",
       "open('bad.nc', 'w').write('no NetCDF file\\n')",
       {},
       "bad.nc: NetCDF: Unknown file format"},
      {"a FIFO, which the library would wait on",
       "import os\nos.mkfifo('bad.nc')",
       {},
       "bad.nc is no regular file (a FIFO or a device): libnetcdf reads a NetCDF file from a file"},
      {"a netCDF-3 copy cut by one byte",
       "b = open('state.nc', 'rb').read()\nopen('bad.nc', 'wb').write(b[:-1])",
       {},
       "bad.nc is cut short: it holds 19524699 bytes, its header describes 19524700"},
      {"cut by half",
       "b = open('state.nc', 'rb').read()\nopen('bad.nc', 'wb').write(b[:len(b) // 2])",
       {},
       "bad.nc is cut short: it holds 9762350 bytes, its header describes 19524700"},
      {"ALPHA never written, netCDF-3",
       unwritten("NETCDF3_64BIT_OFFSET", "pass"),
       {},
       "bad.nc: the variable ALPHA has the default fill value 9.969209968386869e+36, a point never written, at (i, k) "
       "= "
       "(2, 2)"},
      {"ALPHA half written, netCDF-4",
       unwritten("NETCDF4", "w[:64, :] = v[:64, :]"),
       {},
       "bad.nc: the variable ALPHA has the default fill value 9.969209968386869e+36, a point never written, at (i, k) "
       "= "
       "(2, 66)"},
      {"a packed double",
       "ds.to_netcdf('bad.nc', encoding={'TEMP': {'dtype': 'float64', 'scale_factor': 2.0, 'add_offset': 1.0}})",
       {},
       "bad.nc: the variable TEMP is packed (it has scale_factor): write it unpacked, as double or float (in xarray: "
       "ds['TEMP'].encoding = {} before to_netcdf; with NCO: ncpdq -U)"},
      {"a packed float",
       "ds.to_netcdf('bad.nc', encoding={'MU': {'dtype': 'float32', 'add_offset': 1.0}})",
       {},
       "bad.nc: the variable MU is packed (it has add_offset)"},
      {"an integer",
       "ds.to_netcdf('bad.nc', encoding={'U': {'dtype': 'int32'}})",
       {},
       "bad.nc: the variable U is neither double nor float: write it unpacked"},
      {"X reversed",
       "ds.isel(X=slice(None, None, -1)).to_netcdf('bad.nc')",
       {},
       "bad.nc: the coordinate X[0] is 3.99609375, not the grid's 0.00390625"},
      {"Z reversed",
       "ds.isel(Z=slice(None, None, -1)).to_netcdf('bad.nc')",
       {},
       "bad.nc: the coordinate Z[0] is 0.99609375, not the grid's 0.00390625"},
      {"X rolled with its coordinates",
       "ds.roll(X=5, roll_coords=True).to_netcdf('bad.nc')",
       {},
       "bad.nc: the coordinate X[0] is 3.96484375, not the grid's 0.00390625"},
      {"X scaled",
       "ds.assign_coords(X=ds.X * 10).to_netcdf('bad.nc')",
       {},
       "bad.nc: the coordinate X[0] is 0.0390625, not the grid's 0.00390625"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove(dir / "bad.nc");  // a FIFO left by the case before would hold the next one's writer
    const Outcome made = python(dir.path(), "ds = xr.open_dataset('state.nc')\n" + c.edit);
    ASSERT_EQ(made.status, 0) << made.err;
    const Outcome o = restart(dir / "out", {"../bad.nc", "1", "2", "3"});
    EXPECT_EQ(o.status, 4);
    EXPECT_EQ(o.err.rfind("regrid2x-restart: ../" + c.err, 0), 0u) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << "one line";
    expect_nothing_written();
  }
  const Outcome missing = restart(dir / "out", {"../none.nc", "1", "2", "3"});
  EXPECT_EQ(missing.status, 4);
  EXPECT_EQ(missing.err, "regrid2x-restart: ../none.nc: No such file or directory\n");
  ASSERT_EQ(python(dir.path(), "ds = xr.open_dataset('state.nc')\nds.drop_vars('W_EXTRA').to_netcdf('bad.nc')").status,
            0);
  const Outcome given = restart(dir / "out", {"--w-extra", "0", "../bad.nc", "1", "2", "3"});
  EXPECT_EQ(given.status, 0) << given.err;
}

// The end of a netCDF-3 file's data as its header declares it, with record
// variables too (one slab of each in every record): a cut of one byte is
// refused, the whole file restarts.
TEST_F(Restart, RecordVariablesCutShort) {
  for (const char* format : {"NETCDF3_CLASSIC", "NETCDF3_64BIT"}) {
    SCOPED_TRACE(format);
    const Outcome made =
        python(dir.path(), std::string("xr.open_dataset('state.nc').to_netcdf('records.nc', format='") + format +
                               "', unlimited_dims=['Z'])");
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string whole = read_file(dir / "records.nc");
    write_file(dir / "cut.nc", whole.substr(0, whole.size() - 1));
    const Outcome cut = restart(dir / "out", {"../cut.nc", "1", "2", "3"});
    EXPECT_EQ(cut.status, 4);
    EXPECT_EQ(cut.err, "regrid2x-restart: ../cut.nc is cut short: it holds " + std::to_string(whole.size() - 1) +
                           " bytes, its header describes " + std::to_string(whole.size()) + "\n");
    expect_nothing_written();
    const Outcome o = restart(dir / "out", {"../records.nc", "1", "2", "3"});
    EXPECT_EQ(o.status, 0) << o.err;
    for (const auto& e : fs::directory_iterator(dir / "out")) fs::remove(e.path());
  }
}

// What restarts though it looks odd: a file with no coordinate variables
// (its dimensions by name alone), a netCDF-4 variable marked as never
// filled that holds the default fill value, --w-extra spelled as the
// coarse files spell numbers; and what --w-extra does not fit.
TEST_F(Restart, AcceptedInputsAndWExtra) {
  const Outcome made = python(
      dir.path(),
      "ds = xr.open_dataset('state.nc')\n"
      "ds.drop_vars(['X', 'Z', 'X_U', 'Z_W']).to_netcdf('bare.nc')\n"
      "ds.drop_vars('W_EXTRA').to_netcdf('no_extra.nc')\n" +
          netcdf4_copy("nofill.nc", "NETCDF4", ", fill_value=False", "w[:] = v[:]; w[5, 7] = 9.969209968386869e+36"));
  ASSERT_EQ(made.status, 0) << made.err;
  const Outcome bare = restart(dir / "out", {"../bare.nc", "1", "2", "3"});
  ASSERT_EQ(bare.status, 0) << bare.err;
  expect_same_coarse_state(dir.path(), dir / "out");

  fs::create_directories(dir / "nofill");
  const Outcome nofill = restart(dir / "nofill", {"../nofill.nc", "1", "2", "3"});
  ASSERT_EQ(nofill.status, 0) << nofill.err;
  EXPECT_EQ(read_coarse(dir / "nofill")->a.ALPHA(9, 7), 9.969209968386869e+36);

  fs::create_directories(dir / "extra");
  const Outcome plus = restart(dir / "extra", {"--w-extra", "+1", "../no_extra.nc", "1", "2", "3"});
  ASSERT_EQ(plus.status, 0) << plus.err;
  EXPECT_EQ(read_coarse(dir / "extra")->w_extra(3, 1), 1.0);

  const struct {
    std::vector<std::string> args;
    std::string err;
  } refused[] = {
      {{"--w-extra", "0", "../state.nc", "1", "2", "3"},
       "regrid2x-restart: --w-extra is for a file without W_EXTRA, and ../state.nc holds W_EXTRA\n"},
      {{"--fine", "--w-extra", "0", "../state.nc", "1", "2", "3"},
       "regrid2x-restart: --w-extra is for the coarse W file: a fine state has no value after W\n"},
  };
  fs::create_directories(dir / "refused");
  for (const auto& r : refused) {
    const Outcome o = restart(dir / "refused", r.args);
    EXPECT_EQ(o.status, 2) << r.args.front();
    EXPECT_EQ(o.err.substr(0, o.err.find('\n') + 1), r.err);
    EXPECT_TRUE(fs::is_empty(dir / "refused"));
  }
}

// An existing state is replaced only with --force; names that lead to one
// another or to the NetCDF file are refused; usage errors.
TEST_F(Restart, ExistingFilesAndNames) {
  write_file(dir / "out/u123", "the only copy\n");
  const Outcome kept = restart(dir / "out", {"../state.nc", "1", "2", "3"});
  EXPECT_EQ(kept.status, 5);
  EXPECT_EQ(kept.err, "regrid2x-restart: u123 exists: give --force to replace it; nothing was written\n");
  EXPECT_EQ(read_file(dir / "out/u123"), "the only copy\n");
  EXPECT_FALSE(fs::exists(dir / "out/f123"));
  // A folder under a state's name is said to be one, with --force or not.
  fs::create_directories(dir / "out/f123");
  for (const bool force : {false, true}) {
    std::vector<std::string> args = {"../state.nc", "1", "2", "3"};
    if (force) args.insert(args.begin(), "--force");
    const Outcome folder = restart(dir / "out", args);
    EXPECT_EQ(folder.status, 3) << force;
    EXPECT_EQ(folder.err, "regrid2x-restart: cannot write f123: it is a folder; nothing was written\n");
  }
  fs::remove(dir / "out/f123");
  const Outcome forced = restart(dir / "out", {"--force", "../state.nc", "1", "2", "3"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  expect_same_coarse_state(dir.path(), dir / "out");

  fs::create_directories(dir / "links");
  fs::create_symlink("u123", dir / "links/f123");
  const Outcome linked = restart(dir / "links", {"--force", "../state.nc", "1", "2", "3"});
  EXPECT_EQ(linked.status, 3);
  EXPECT_NE(linked.err.find("under another name; nothing was written"), std::string::npos) << linked.err;
  fs::copy_file(dir / "state.nc", dir / "links/w123");
  fs::remove(dir / "links/f123");
  const Outcome over_input = restart(dir / "links", {"--force", "w123", "1", "2", "3"});
  EXPECT_EQ(over_input.status, 3);
  EXPECT_EQ(
      over_input.err,
      "regrid2x-restart: cannot write w123: it is the NetCDF file w123 under another name; nothing was written\n");

  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"../state.nc", "1", "2"},
                                             {"../state.nc", "1", "2", "x"},
                                             {"--w-extra", "abc", "../state.nc", "1", "2", "3"},
                                             {"--frob", "../state.nc", "1", "2", "3"}}) {
    EXPECT_EQ(restart(dir / "out", args).status, 2) << args.front();
  }
  const Outcome help = restart(dir / "out", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: regrid2x-restart [--fine] [--force] [--w-extra VALUE] [--state STATE]\n", 0), 0u);
}

// restart with faults preloaded (tests/support/interpose.cpp): each
// variable in env set for the run.
Outcome restart_with(const fs::path& dir, const std::vector<std::string>& env, std::vector<std::string> args) {
  std::vector<std::string> argv = {"/usr/bin/env", std::string("LD_PRELOAD=") + REGRID2X_INTERPOSE,
                                   "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
  argv.insert(argv.end(), env.begin(), env.end());
  argv.push_back(REGRID2X_RESTART_EXE);
  argv.insert(argv.end(), args.begin(), args.end());
  return run_in(dir, argv, std::nullopt);
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The names in a folder that are temporaries (".f123.XXXXXX").
std::size_t temporaries(const fs::path& dir) {
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string()[0] == '.' ? 1 : 0;
  return n;
}

// A state's three files are put in place whole or not at all: a failure
// or a signal before the renames keeps every old file, one between them
// waits for the last; nothing is written in place.
class WholeState : public Restart {
 protected:
  void SetUp() override {
    Restart::SetUp();
    for (const char* name : {"f123", "u123", "w123"}) write_file(dir / "out" / name, std::string("old ") + name + "\n");
  }
  void expect_old(const std::vector<std::string>& names) {
    for (const std::string& name : names) EXPECT_TRUE(read_file(dir / "out" / name) == "old " + name + "\n") << name;
  }
};

TEST_F(WholeState, RefusedBeforeAnythingIsWritten) {
  // f123 with another name, u123 a folder: refused, the other name keeps
  // the old content.
  fs::remove(dir / "out/u123");
  fs::create_directories(dir / "out/u123");
  fs::create_hard_link(dir / "out/f123", dir / "out/kept");
  const Outcome folder = restart(dir / "out", {"--force", "../state.nc", "1", "2", "3"});
  EXPECT_EQ(folder.status, 3);
  EXPECT_EQ(folder.err, "regrid2x-restart: cannot write u123: it is a folder; nothing was written\n");
  expect_old({"f123", "w123"});
  EXPECT_EQ(read_file(dir / "out/kept"), "old f123\n");
  EXPECT_EQ(temporaries(dir / "out"), 0u);

  // The hard link is replaced by the rename: its other name keeps the old
  // content.
  fs::remove(dir / "out/u123");
  const Outcome linked = restart(dir / "out", {"--force", "../state.nc", "1", "2", "3"});
  ASSERT_EQ(linked.status, 0) << linked.err;
  expect_same_coarse_state(dir.path(), dir / "out");
  EXPECT_EQ(read_file(dir / "out/kept"), "old f123\n");

  // Beyond a file-size limit, and a FIFO.
  for (const char* name : {"f123", "u123", "w123"}) write_file(dir / "out" / name, std::string("old ") + name + "\n");
  Launch limited;
  limited.file_size_limit = 1 << 20;
  const Outcome big =
      run_in(dir / "out", {REGRID2X_RESTART_EXE, "--force", "../state.nc", "1", "2", "3"}, std::nullopt, limited);
  EXPECT_EQ(big.status, 3);
  EXPECT_EQ(big.err, "regrid2x-restart: cannot write f123: File too large; nothing was written\n");
  expect_old({"f123", "u123", "w123"});
  EXPECT_EQ(temporaries(dir / "out"), 0u);
  fs::remove(dir / "out/w123");
  ASSERT_EQ(::mkfifo((dir / "out/w123").c_str(), 0644), 0);
  const Outcome fifo = restart(dir / "out", {"--force", "../state.nc", "1", "2", "3"});
  EXPECT_EQ(fifo.status, 3);
  EXPECT_EQ(fifo.err,
            "regrid2x-restart: cannot write w123: it is a FIFO, which a rename cannot replace; nothing was written\n");
  expect_old({"f123", "u123"});
}

TEST_F(WholeState, AFolderThatTakesNoNewName) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to drop to another user";
  fs::copy_file(REGRID2X_RESTART_EXE, dir / "restart");
  fs::permissions(dir / "restart", fs::perms::all);
  for (const char* name : {"f123", "u123", "w123"}) fs::permissions(dir / "out" / name, fs::perms::all);
  fs::permissions(dir / "out", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  const Outcome o = run_in(dir / "out",
                           {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", (dir / "restart").string(),
                            "--force", "../state.nc", "1", "2", "3"},
                           std::nullopt);
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.err, "regrid2x-restart: cannot write f123: Permission denied; nothing was written\n");
  expect_old({"f123", "u123", "w123"});
}

TEST_F(WholeState, SignalsAndNamesTakenMeanwhile) {
  // SIGTERM as the last file is synced: every temporary goes, every old
  // file stays.
  const Outcome written =
      restart_with(dir / "out", {"REGRID2X_TEST_TERM_AT_FSYNC=3"}, {"--force", "../state.nc", "1", "2", "3"});
  EXPECT_EQ(written.status, 128 + SIGTERM) << written.err;
  expect_old({"f123", "u123", "w123"});
  EXPECT_EQ(temporaries(dir / "out"), 0u);

  // SIGTERM between the renames: held until the last, the state whole.
  const Outcome renamed =
      restart_with(dir / "out", {"REGRID2X_TEST_TERM_AT_RENAME=2"}, {"--force", "../state.nc", "1", "2", "3"});
  EXPECT_EQ(renamed.status, 128 + SIGTERM) << renamed.err;
  expect_same_coarse_state(dir.path(), dir / "out");
  EXPECT_EQ(temporaries(dir / "out"), 0u);

  // u123 made by another while the NetCDF file is read: status 5, the
  // files this run placed taken back, the other's file kept.
  fs::create_directories(dir / "taken");
  const Outcome taken = restart_with(dir / "taken", {"REGRID2X_TEST_TAKE=u123"}, {"../state.nc", "1", "2", "3"});
  EXPECT_EQ(taken.status, 5);
  EXPECT_EQ(taken.err, "regrid2x-restart: u123 exists: it was made while the state was read; nothing was written\n");
  EXPECT_EQ(names_in(dir / "taken"), std::vector<std::string>{"u123"});
  EXPECT_TRUE(read_file(dir / "taken/u123") == "another's\n");
  // Taken between the renames: f123, already placed, is taken back.
  fs::remove(dir / "taken/u123");
  const Outcome between = restart_with(dir / "taken", {"REGRID2X_TEST_TAKE=u123", "REGRID2X_TEST_TAKE_AT_RENAME=2"},
                                       {"../state.nc", "1", "2", "3"});
  EXPECT_EQ(between.status, 5);
  EXPECT_EQ(between.err, taken.err);
  EXPECT_EQ(names_in(dir / "taken"), std::vector<std::string>{"u123"});
}

// A rename refused at the rename itself is undone: the files already put
// in place are swapped back, and every old file holds its old bytes with
// no temporary left; where swapping back is refused too, the line says
// which file is new and where its old one stays.
TEST_F(WholeState, ARenameRefusedIsUndone) {
  const Outcome refused =
      restart_with(dir / "out", {"REGRID2X_TEST_REFUSE_RENAMES=3"}, {"--force", "../state.nc", "1", "2", "3"});
  EXPECT_EQ(refused.status, 3);
  EXPECT_EQ(refused.err, "regrid2x-restart: cannot write w123: Operation not permitted; nothing was written\n");
  expect_old({"f123", "u123", "w123"});
  EXPECT_EQ(temporaries(dir / "out"), 0u);

  const Outcome stuck =
      restart_with(dir / "out", {"REGRID2X_TEST_REFUSE_RENAMES=3,4"}, {"--force", "../state.nc", "1", "2", "3"});
  EXPECT_EQ(stuck.status, 3);
  EXPECT_EQ(stuck.err.rfind("regrid2x-restart: cannot write w123: Operation not permitted; f123 new (the old one is "
                            ".f123.",
                            0),
            0u)
      << stuck.err;
  EXPECT_NE(stuck.err.find("), u123 as it was, w123 as it was\n"), std::string::npos) << stuck.err;
  expect_old({"u123", "w123"});
  const std::string kept = stuck.err.substr(stuck.err.find(".f123."), 12);
  EXPECT_EQ(read_file(dir / "out" / kept), "old f123\n");
  EXPECT_EQ(temporaries(dir / "out"), 1u);
}

// Names that a rename cannot replace, found before the first rename: a
// file mounted over its name, and another user's file in another user's
// sticky folder.  Refused with every old file as it was.
TEST_F(WholeState, NamesThatARenameCannotReplace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount and to drop to another user";
  write_file(dir / "mounted", "mounted w123\n");
  if (::mount((dir / "mounted").c_str(), (dir / "out/w123").c_str(), nullptr, MS_BIND, nullptr) != 0) {
    std::cout << "[ SKIPPED  ] no bind mount without CAP_SYS_ADMIN: " << std::strerror(errno) << "\n";
  } else {
    const Outcome bound = restart(dir / "out", {"--force", "../state.nc", "1", "2", "3"});
    ::umount((dir / "out/w123").c_str());
    EXPECT_EQ(bound.status, 3);
    EXPECT_EQ(bound.err,
              "regrid2x-restart: cannot write w123: it is mounted over its name, which a rename cannot replace; "
              "nothing was written\n");
    expect_old({"f123", "u123", "w123"});
    EXPECT_EQ(read_file(dir / "mounted"), "mounted w123\n");
    EXPECT_EQ(temporaries(dir / "out"), 0u);
  }

  // The folder root's, mode 1777; u123 another user's of mode 0666; run by
  // nobody, whose f123 and w123 are.
  fs::copy_file(REGRID2X_RESTART_EXE, dir / "restart");
  fs::permissions(dir / "restart", fs::perms::all);
  fs::permissions(dir / "out", fs::perms::all | fs::perms::sticky_bit);
  for (const char* name : {"f123", "u123", "w123"}) {
    ASSERT_EQ(::chown((dir / "out" / name).c_str(), name[0] == 'u' ? 65533 : 65534, 65534), 0);
    fs::permissions(dir / "out" / name,
                    fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
  }
  const Outcome sticky = run_in(dir / "out",
                                {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                 (dir / "restart").string(), "--force", "../state.nc", "1", "2", "3"},
                                std::nullopt);
  EXPECT_EQ(sticky.status, 3);
  EXPECT_EQ(sticky.err,
            "regrid2x-restart: cannot write u123: it is another user's file in a sticky folder of another user, "
            "which a rename cannot replace; nothing was written\n");
  expect_old({"f123", "u123", "w123"});
  EXPECT_EQ(temporaries(dir / "out"), 0u);
  // Root may: the state is replaced.
  const Outcome as_root = restart(dir / "out", {"--force", "../state.nc", "1", "2", "3"});
  EXPECT_EQ(as_root.status, 0) << as_root.err;
  expect_same_coarse_state(dir.path(), dir / "out");
}

// A dangling symbolic link gets its file only when the run succeeds.
TEST_F(WholeState, DanglingLink) {
  fs::create_directories(dir / "links");
  fs::create_directories(dir / "elsewhere");
  fs::create_symlink("../elsewhere/f123", dir / "links/f123");
  fs::create_directories(dir / "links/w123");
  const Outcome refused = restart(dir / "links", {"../state.nc", "1", "2", "3"});
  EXPECT_EQ(refused.status, 3) << refused.err;
  EXPECT_NE(refused.err.find("cannot write w123: it is a folder"), std::string::npos) << refused.err;
  fs::remove(dir / "links/w123");
  ::mkfifo((dir / "links/w123").c_str(), 0644);
  const Outcome fifo = restart(dir / "links", {"--force", "../state.nc", "1", "2", "3"});
  EXPECT_EQ(fifo.status, 3) << fifo.err;
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere")) << "nothing where the link leads";
  fs::remove(dir / "links/w123");
  const Outcome made = restart(dir / "links", {"--force", "../state.nc", "1", "2", "3"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(fs::is_symlink(dir / "links/f123"));
  EXPECT_TRUE(fs::is_regular_file(dir / "elsewhere/f123"));
}

// Sixteen runs at once into one folder, without --force: one writes the
// state, whole; the others find its names taken (5).
TEST_F(Restart, SixteenAtOnce) {
  const Outcome o = run_in(dir / "out",
                           {"sh", "-c",
                            "for n in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16; do "
                            "( \"$0\" ../state.nc 1 2 3 2>/dev/null; echo $? > ../status.$n ) & done; wait",
                            REGRID2X_RESTART_EXE},
                           std::nullopt);
  ASSERT_EQ(o.status, 0) << o.err;
  std::map<std::string, int> statuses;
  for (int n = 1; n <= 16; ++n) ++statuses[read_file(dir / ("status." + std::to_string(n)))];
  EXPECT_EQ(statuses["0\n"], 1);
  EXPECT_EQ(statuses["5\n"], 15);
  expect_same_coarse_state(dir.path(), dir / "out");
  EXPECT_EQ(temporaries(dir / "out"), 0u);
}

// Memory or libnetcdf that cannot be had (an address space too small to
// map the library, or the arrays) is no fault of the input: 41, one line
// naming what could not be had, nothing written.
TEST_F(Restart, UnderAMemoryLimit) {
#ifdef REGRID2X_SANITIZED
  GTEST_SKIP() << "a sanitized build needs more address space than the limits";
#endif
  // The library that cannot be mapped, and the arrays of a 2048 x 512
  // state that cannot be had once it is.
  fs::create_directories(dir / "big");
  write_grid_state(dir / "big", GridCells::of_z(512), [](StateField, int, int, double x, double z) { return x - z; });
  ASSERT_EQ(export_state(dir / "big", {"../big.nc", "1", "2", "3"}).status, 0);
  for (const auto& [limit, file] : {std::pair{"20000", "state.nc"}, {"40000", "state.nc"}, {"80000", "big.nc"}}) {
    const Outcome o = run_in(
        dir / "out",
        {"sh", "-c", std::string("ulimit -v ") + limit + "; exec \"$0\" ../" + file + " 1 2 3", REGRID2X_RESTART_EXE},
        std::nullopt);
    EXPECT_EQ(o.status, 41) << limit << ": " << o.err;
    EXPECT_TRUE(o.err.rfind("regrid2x-restart: cannot load libnetcdf: ", 0) == 0 ||
                o.err == "regrid2x-restart: severe (41): insufficient virtual memory\n")
        << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1);
    expect_nothing_written();
  }
}

}  // namespace
