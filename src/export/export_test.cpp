// regrid2x-export: saved states as they stand into a NetCDF file, one or
// several along the dimension state, read by xarray and written back by
// regrid2x-restart bit for bit; and what the export refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/statefiles.h"
#include "support/checkrun.h"
#include "support/runner.h"
#include "support/statefiles.h"

namespace {

using namespace testing_support;
using namespace check_support;
using namespace regrid2x;

class ExportRoundTrip : public ::testing::TestWithParam<const char*> {};

// A saved state exported as it stands, coarse and fine, netCDF-3 and 4,
// and written back: the same doubles, the same fine files.  A coarse
// export holds exactly the copy's coarse variables and attributes, and
// xarray opens it without a warning.
TEST_P(ExportRoundTrip, ExportedAndWrittenBack) {
  Scratch dir;
  make_state(dir.path(), GetParam());
  for (const std::string format : {"3", "4"}) {
    SCOPED_TRACE("netCDF-" + format);
    const std::string coarse_file = "coarse" + format + ".nc", fine_file = "fine" + format + ".nc";
    const Outcome coarse = export_state(dir.path(), {"--netcdf-format", format, coarse_file, "1", "2", "3"});
    ASSERT_EQ(coarse.status, 0) << coarse.err;
    EXPECT_EQ(coarse.out + coarse.err, "");
    ASSERT_EQ(export_state(dir.path(), {"--fine", "--netcdf-format", format, fine_file, "1", "2", "3"}).status, 0);
    const fs::path coarse_dir = dir / ("coarse" + format), fine_dir = dir / ("fine" + format);
    fs::create_directories(coarse_dir);
    fs::create_directories(fine_dir);
    ASSERT_EQ(restart(coarse_dir, {"../" + coarse_file, "1", "2", "3"}).status, 0);
    expect_same_coarse_state(dir.path(), coarse_dir);
    const Outcome fine = restart(fine_dir, {"--fine", "../" + fine_file, "1", "2", "3"});
    ASSERT_EQ(fine.status, 0) << fine.err;
    expect_same_fine_files(dir.path(), fine_dir);
  }
  ASSERT_EQ(check(dir.path(), {"--netcdf", "copy.nc", "1", "2", "3"}).status, 0);
  const Outcome py = python(dir.path(),
                            // netCDF4 imported first: numpy's warning of its
                            // build is the machine's, not the file's.
                            "import netCDF4, warnings\n"
                            "warnings.simplefilter('error')\n"
                            "e, c = xr.open_dataset('coarse3.nc'), xr.open_dataset('copy.nc')\n"
                            "f = xr.open_dataset('fine3.nc')\n"
                            "for v in e.variables:\n"
                            "    assert np.array_equal(e[v].values.view('u8'), c[v].values.view('u8')), v\n"
                            "    assert e[v].dims == c[v].dims and e[v].attrs == c[v].attrs, v\n"
                            "assert 'TEMP2' not in e and 'W_EXTRA' in e and 'TEMP2' in f and 'TEMP' not in f\n"
                            "assert e.attrs['coarse_f_sha256'] == c.attrs['coarse_f_sha256']\n"
                            "assert f.attrs['fine_w_sha256'] == c.attrs['fine_w_sha256']\n");
  EXPECT_EQ(py.status, 0) << py.err;
}

// Three saves of a run in one file, along the dimension state, in the order
// given: xarray selects each by its digits and names it by its characters;
// restart writes each back bit for bit, asked by its digits or by its
// names' characters, and refuses a file of several without --state.  Two
// fine states likewise.
TEST(Export, SeveralStatesAlongTheirDimension) {
  Scratch dir;
  const std::vector<std::array<std::string, 3>> states = {{"1", "2", "3"}, {"0", "0", "1"}, {"1", "0", "3"}};
  for (const auto& [a, b, c] : states) {
    ASSERT_EQ(run_in(dir.path(), {MAKESTATE_EXE, a, b, c}, std::nullopt).status, 0);
    ASSERT_EQ(run_in(dir.path(), {REGRID2X_EXE}, a + "\n" + b + "\n" + c + "\n").status, 0);
  }
  const std::vector<std::string> all = {"1", "2", "3", "0", "0", "1", "1", "0", "3"};
  std::vector<std::string> args = {"three.nc"};
  args.insert(args.end(), all.begin(), all.end());
  const Outcome o = export_state(dir.path(), args);
  ASSERT_EQ(o.status, 0) << o.err;
  args = {"--fine", "--netcdf-format", "4", "fine.nc", "0", "0", "1", "1", "0", "3"};
  ASSERT_EQ(export_state(dir.path(), args).status, 0);
  const Outcome py = python(dir.path(),
                            "import netCDF4, warnings\n"
                            "warnings.simplefilter('error')\n"
                            "ds = xr.open_dataset('three.nc')\n"
                            "assert list(ds.state.values) == [123, 1, 103], ds.state.values\n"
                            "assert list(ds.state_name.values) == ['123', '  1', '1 3'], ds.state_name.values\n"
                            "assert ds.TEMP.dims == ('state', 'Z', 'X') and ds.W_EXTRA.dims == ('state', 'Z_W', 'X')\n"
                            "assert str(ds.coarse_u_file.sel(state=1).values) == 'u  1'\n"
                            "assert len(str(ds.coarse_w_sha256.sel(state=103).values)) == 64\n"
                            "f = xr.open_dataset('fine.nc')\n"
                            "assert list(f.state.values) == [1, 103] and f.TEMP2.dims == ('state', 'Z2', 'X2')\n");
  EXPECT_EQ(py.status, 0) << py.err;
  const struct {
    const char* asked;
    const char* names;
    std::vector<std::string> digits;
  } written[] = {{"123", "123", {"1", "2", "3"}}, {"  1", "  1", {"0", "0", "1"}}, {"103", "1 3", {"1", "0", "3"}}};
  for (const auto& w : written) {
    SCOPED_TRACE(w.asked);
    const fs::path back = dir / ("back" + std::string(w.names));
    fs::create_directories(back);
    std::vector<std::string> restart_args = {"--state", w.asked, "../three.nc"};
    restart_args.insert(restart_args.end(), w.digits.begin(), w.digits.end());
    const Outcome r = restart(back, restart_args);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_same_coarse_state(dir.path(), back, w.names);
  }
  const fs::path fine_back = dir / "fine_back";
  fs::create_directories(fine_back);
  ASSERT_EQ(restart(fine_back, {"--fine", "--state", "1 3", "../fine.nc", "1", "0", "3"}).status, 0);
  for (const char* name : {"f1 3hr", "u1 3hr", "w1 3hr"}) {
    EXPECT_TRUE(read_file(dir / name) == read_file(fine_back / name)) << name;
  }

  const fs::path out = dir / "out";
  fs::create_directories(out);
  const struct {
    std::vector<std::string> args;
    const char* err_has;
  } refused[] = {
      {{"../three.nc", "1", "2", "3"},
       "three.nc holds 3 states: give --state with one of 123 ('123'), 1 ('  1'), 103 ('1 3')"},
      {{"--state", "9", "../three.nc", "1", "2", "3"}, "holds no state 9 ('  9'): its states are 123"},
      {{"--state", "1x", "../three.nc", "1", "2", "3"}, "invalid state '1x' for '--state'"},
      {{"--state", "123", "../back123/f123", "1", "2", "3"}, ""},
  };
  for (const auto& r : refused) {
    const Outcome refusal = restart(out, r.args);
    SCOPED_TRACE(refusal.err);
    EXPECT_NE(refusal.status, 0);
    EXPECT_NE(refusal.err.find(r.err_has), std::string::npos);
  }
  ASSERT_EQ(export_state(dir.path(), {"one.nc", "1", "2", "3"}).status, 0);
  const Outcome one = restart(out, {"--state", "123", "../one.nc", "1", "2", "3"});
  EXPECT_EQ(one.status, 2);
  EXPECT_NE(one.err.find("--state is for a file of several states"), std::string::npos) << one.err;
  EXPECT_TRUE(fs::is_empty(out));

  // The export's own refusals of several states: one given twice, three
  // digits cut short, and a state file cut short (nothing written).
  EXPECT_EQ(export_state(dir.path(), {"x.nc", "1", "2", "3", "1", "2", "3"}).status, 2);
  EXPECT_EQ(export_state(dir.path(), {"x.nc", "1", "2", "3", "1", "0"}).status, 2);
  const std::string u = read_file(dir / "u  1");
  write_file(dir / "u  1", u.substr(0, u.size() / 3));
  const Outcome cut = export_state(dir.path(), {"x.nc", "1", "2", "3", "0", "0", "1"});
  EXPECT_EQ(cut.status, 24);
  EXPECT_NE(cut.err.find("end-of-file during read, unit 1, file " + (dir / "u  1").string()), std::string::npos)
      << cut.err;
  EXPECT_FALSE(fs::exists(dir / "x.nc"));
}

// Which state --state takes: one to three digits are the number of the
// coordinate state, as the list prints it and sel(state=...) takes it;
// three characters with a blank are the names'.  Digits that named another
// held state by the former reading of names' characters, a state held
// twice, and a file of no state are refused; one state selected in xarray
// (a scalar state) and a series of one record restart as a file of one.
// A series in a regular file is written there a state at a time by
// libnetcdf; to a FIFO it is made in memory first.  The two are one file.
TEST(Export, ASeriesIsOneFileWhereverItIsWritten) {
  Scratch dir;
  for (const char* d : {"1", "2", "3"})
    ASSERT_EQ(run_in(dir.path(), {MAKESTATE_EXE, "0", "0", d}, std::nullopt).status, 0);
  const std::vector<std::string> states = {"0", "0", "1", "0", "0", "2", "0", "0", "3"};
  std::vector<std::string> args = {"series.nc"};
  args.insert(args.end(), states.begin(), states.end());
  ASSERT_EQ(export_state(dir.path(), args).status, 0);
  // The FIFO of the same name in a folder of its own: the history names the
  // file's bare name.  The shell holds the FIFO open before its reader and
  // the export start, so that neither waits for the other or finds nobody
  // at the other end, and lets go of it once the export has ended.
  std::string piped =
      "mkdir fifo && mkfifo fifo/series.nc && exec 3<>fifo/series.nc && { cat fifo/series.nc > piped.nc 3>&- & } "
      "&& '" REGRID2X_EXPORT_EXE "' fifo/series.nc";
  for (const std::string& d : states) piped += " " + d;
  piped += " 3>&-; s=$?; exec 3>&-; wait; exit $s";
  const Outcome o = run_in(dir.path(), {"/bin/sh", "-c", piped}, std::nullopt);
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string file = read_file(dir / "series.nc"), fifo = read_file(dir / "piped.nc");
  ASSERT_EQ(file.size(), fifo.size());
  EXPECT_TRUE(file == fifo) << "the file written where it lies differs from the one made in memory";
}

TEST(Export, StateAskedByItsNumber) {
  Scratch dir;
  for (const char* digits : {"001", "100", "002", "003"}) {
    ASSERT_EQ(run_in(dir.path(), {MAKESTATE_EXE, {digits[0]}, {digits[1]}, {digits[2]}}, std::nullopt).status, 0);
  }
  ASSERT_EQ(export_state(dir.path(), {"a.nc", "0", "0", "1", "1", "0", "0"}).status, 0);
  ASSERT_EQ(export_state(dir.path(), {"b.nc", "0", "0", "1", "0", "0", "2", "0", "0", "3"}).status, 0);
  const Outcome py = python(dir.path(),
                            "import netCDF4\n"
                            "b = xr.open_dataset('b.nc')\n"
                            "xr.concat([b, b], 'state').to_netcdf('twice.nc')\n"
                            "b.sel(state=2).to_netcdf('selected.nc')\n"
                            "b.isel(state=[1]).to_netcdf('record.nc')\n"
                            "e = netCDF4.Dataset('empty.nc', 'w', format='NETCDF3_CLASSIC')\n"
                            "e.createDimension('state', None)\n"
                            "e.createVariable('state', 'i4', ('state',))\n"
                            "e.close()\n");
  ASSERT_EQ(py.status, 0) << py.err;
  const fs::path out = dir / "out";
  fs::create_directories(out);
  const struct {
    std::vector<std::string> args;
    int status;
    const char* written_from;  // the state whose files out must then hold
    const char* err_has;
  } cases[] = {
      {{"--state", "2", "../b.nc", "0", "0", "2"}, 0, "  2", ""},
      {{"--state", "002", "../b.nc", "0", "0", "2"}, 0, "  2", ""},
      {{"--state", "  3", "../b.nc", "0", "0", "3"}, 0, "  3", ""},
      {{"--state", "001", "../a.nc", "0", "0", "1"}, 0, "  1", ""},
      {{"--state", "100", "../a.nc", "1", "0", "0"}, 0, "1", ""},
      {{"--state", "1  ", "../a.nc", "1", "0", "0"}, 0, "1", ""},
      {{"--state", "1", "../a.nc", "0", "0", "1"},
       2,
       nullptr,
       "--state 1 is the state 1 ('  1'), and ../a.nc also holds 100 ('1  '), which --state 1 named before: "
       "give 001 for the one or '1  ' for the other"},
      {{"--state", "10", "../a.nc", "1", "0", "0"},
       2,
       nullptr,
       "holds no state 10 (' 1 '): its states are 1 ('  1'), 100 ('1  ') (--state 10 is the number"},
      {{"../a.nc", "0", "0", "1"}, 2, nullptr, "a.nc holds 2 states: give --state with one of 1 ('  1'), 100 ('1  ')"},
      {{"--state", " 1", "../a.nc", "0", "0", "1"}, 2, nullptr, "invalid state ' 1' for '--state'"},
      {{"--state", "1234", "../a.nc", "0", "0", "1"}, 2, nullptr, "invalid state '1234' for '--state'"},
      {{"--state", "", "../a.nc", "0", "0", "1"}, 2, nullptr, "invalid state '' for '--state'"},
      {{"--state", "2", "../twice.nc", "0", "0", "2"},
       4,
       nullptr,
       "twice.nc holds the state 2 ('  2') 2 times, at the indices 1, 4 along state (as isel takes them)"},
      {{"--state", "3", "../twice.nc", "0", "0", "3"}, 4, nullptr, "at the indices 2, 5 along state"},
      {{"../selected.nc", "0", "0", "2"}, 0, "  2", ""},
      {{"--state", "2", "../selected.nc", "0", "0", "2"}, 0, "  2", ""},
      {{"--state", "3", "../selected.nc", "0", "0", "3"},
       2,
       nullptr,
       "selected.nc holds the one state 2 ('  2'), not 3 ('  3')"},
      {{"--state", "2", "../record.nc", "0", "0", "2"}, 0, "  2", ""},
      {{"../record.nc", "0", "0", "2"},
       2,
       nullptr,
       "record.nc holds one state along the dimension state: give --state 2 ('  2')"},
      {{"../empty.nc", "0", "0", "2"},
       4,
       nullptr,
       "empty.nc: the dimension state has no record: the file holds no state"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    const Outcome r = restart(out, args);
    SCOPED_TRACE(testing::PrintToString(c.args) + "\n" + r.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.err_has), std::string::npos);
    if (c.written_from == nullptr) {
      EXPECT_TRUE(fs::is_empty(out));
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.status == 2 ? 2 : 1) << "one line, and the hint";
      continue;
    }
    std::string own;  // the names' characters of the digits given, without trailing blanks
    for (std::size_t n = args.size() - 3; n < args.size(); ++n) own += args[n] == "0" ? " " : args[n];
    own.erase(own.find_last_not_of(' ') + 1);
    const auto a = read_coarse(dir.path(), c.written_from), b = read_coarse(out, own);
    for (const StateField f : state_fields) {
      EXPECT_EQ(differing_bits(coarse_field(a->a, f), coarse_field(b->a, f), file_of(f).coarse_points()), 0u)
          << name_of(f) << " of " << c.written_from;
    }
    for (const auto& entry : fs::directory_iterator(out)) fs::remove(entry.path());
  }
}

// What the export refuses, writing nothing: a usage error, an output that
// is one of the state's files, and a state file that cannot be read, with
// regrid2x's own diagnostic and status.
TEST(Export, RefusedWithNothingWritten) {
  Scratch dir;
  copy_sample_state(dir.path());
  const struct {
    std::vector<std::string> args;
    int status;
    const char* err_has;
  } cases[] = {
      {{}, 2, "missing operands: OUT.nc N1 N2 N3"},
      {{"out.nc", "1", "2"}, 2, "missing operands"},
      {{"out.nc", "1", "2", "x"}, 2, "regrid2x-export: "},
      {{"--netcdf-format", "5", "out.nc", "1", "2", "3"}, 2, "--netcdf-format"},
      {{"", "1", "2", "3"}, 2, "the NetCDF file needs a name"},
      {{"f123", "1", "2", "3"}, 3, "cannot write the NetCDF file f123: its name is a state file's"},
      {{"--fine", "out.nc", "1", "2", "3"}, 24, "severe (24): end-of-file during read, unit 10, file "},
      {{"out.nc", "1", "2", "4"}, 24, "severe (24): end-of-file during read, unit 1, file "},
  };
  const std::string f123 = read_file(dir / "f123");
  for (const auto& c : cases) {
    const Outcome o = export_state(dir.path(), c.args);
    SCOPED_TRACE(o.err);
    EXPECT_EQ(o.status, c.status);
    EXPECT_NE(o.err.find(c.err_has), std::string::npos);
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(fs::exists(dir / "out.nc"));
  }
  EXPECT_TRUE(read_file(dir / "f123") == f123);
  // Cut short: regrid2x's diagnostic, word for word, and its status.
  std::string u = read_file(dir / "u123");
  write_file(dir / "u123", u.substr(0, u.size() / 2));
  const Outcome cut = export_state(dir.path(), {"out.nc", "1", "2", "3"});
  EXPECT_EQ(cut.status, 24);
  EXPECT_EQ(cut.err,
            "regrid2x-export: severe (24): end-of-file during read, unit 1, file " + (dir / "u123").string() + "\n");
  EXPECT_FALSE(fs::exists(dir / "out.nc"));
}

INSTANTIATE_TEST_SUITE_P(States, ExportRoundTrip, testing::Values("sample", "every_spelling"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

namespace {

// A state of each grid from 16 x 4 to 2048 x 512, exported and restarted,
// coarse and (refined, to 1024 x 256) fine: the files restart writes hold
// the same values as those read, bit for bit, NaN, the infinities, a
// subnormal and -0 among them; a series of two grids is refused, naming
// both, with nothing written.
TEST(ExportOnEveryRung, RoundTripsThroughRestart) {
  const auto value = [](StateField f, int i, int k, double x, double z) {
    if (i == 3 && k == 2) return f == StateField::U ? -0.0 : std::numeric_limits<double>::denorm_min();
    if (i == 4 && k == 3) return f == StateField::TEMP ? std::numeric_limits<double>::quiet_NaN() : -HUGE_VAL;
    return std::sin(3 * x + static_cast<double>(f)) * z;
  };
  const auto diff = [](const fs::path& dir, const std::string& a, const std::string& b) {
    return run_in(dir, {REGRID2X_DIFF_EXE, a, b}, std::nullopt);
  };
  for (int z = 4; z <= 512; z *= 2) {
    const GridCells g = GridCells::of_z(z);
    SCOPED_TRACE(g.text());
    Scratch dir;
    write_grid_state(dir.path(), g, value);
    ASSERT_EQ(export_state(dir.path(), {"s.nc", "1", "2", "3"}).status, 0);
    fs::create_directories(dir / "back");
    ASSERT_EQ(restart(dir / "back", {"../s.nc", "1", "2", "3"}).status, 0);
    const Outcome coarse = diff(dir.path(), "f123", "back/f123");
    EXPECT_EQ(coarse.status, 0) << coarse.out << coarse.err;
    EXPECT_NE(coarse.out.find("identical: "), std::string::npos) << coarse.out;
    if (z > 256) continue;
    ASSERT_EQ(refine(dir.path(), {"1", "2", "3"}).status, 0);
    ASSERT_EQ(export_state(dir.path(), {"--fine", "sf.nc", "1", "2", "3"}).status, 0);
    fs::create_directories(dir / "fine");
    ASSERT_EQ(restart(dir / "fine", {"--fine", "../sf.nc", "1", "2", "3"}).status, 0);
    const Outcome fine = diff(dir.path(), "f123hr", "fine/f123hr");
    EXPECT_EQ(fine.status, 0) << fine.out << fine.err;
    EXPECT_NE(fine.out.find("identical: "), std::string::npos) << fine.out;
  }
  Scratch dir;
  write_grid_state(dir.path(), GridCells::of_z(8), value);
  fs::rename(dir / "f123", dir / "f124");
  fs::rename(dir / "u123", dir / "u124");
  fs::rename(dir / "w123", dir / "w124");
  write_grid_state(dir.path(), GridCells::of_z(16), value);
  const Outcome mixed = export_state(dir.path(), {"s.nc", "1", "2", "3", "1", "2", "4"});
  EXPECT_EQ(mixed.status, 2);
  EXPECT_EQ(
      mixed.err,
      "regrid2x-export: state \"124\" is of 32x8 and state \"123\" of 64x16: a series holds states of one grid\n");
  EXPECT_FALSE(fs::exists(dir / "s.nc"));
}

}  // namespace
