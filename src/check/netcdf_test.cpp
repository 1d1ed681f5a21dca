// regrid2x-check --netcdf, read back as a user's tools read it: with the
// NetCDF library and with ncdump, every value against the text files as
// the project's own reader parses them; and the files' fingerprints
// against sha256sum.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netcdf.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "check/result/finestate.h"
#include "fields/fields.h"
#include "fields/statefiles.h"
#include "grid/makegrids.h"
#include "io/reader/freeform.h"
#include "io/reader/records.h"
#include "support/checkrun.h"
#include "support/runner.h"

namespace {

using namespace testing_support;
using namespace check_support;
using namespace regrid2x;
using check_support::check;

// The state in dir as the project's reader parses its six files, with the
// tool's coordinates of both grids.
struct Parsed {
  // Also holds the coordinates of both grids, coarse and fine, which the axis checks compare with.
  Fields a;
  check::FineState fine;
  FieldArray w_extra;  // the coarse W file's value after W
};

// Reads the text files without going through the NetCDF copy, so the two can be compared.
// allocfields has to come first: w_extra takes its extents from W.
std::unique_ptr<Parsed> parse(const fs::path& dir) {
  auto p = std::make_unique<Parsed>();
  allocfields(p->a);
  makegrids(p->a.X, p->a.Z, p->a.X_U, p->a.Z_W, p->a.X2, p->a.Z2, p->a.X_U2, p->a.Z_W2);
  check::allocate_fine_state(p->a, p->fine);
  p->w_extra = FieldArray(p->a.W.ni(), p->a.W.nk());
  for (std::size_t n = 0; n < state_files.size(); ++n) {
    for (const bool coarse : {true, false}) {
      // The letter f, for example, gives f123 for the coarse file and f123hr for the fine one.
      const std::string name = std::string(1, state_files[n].letter) + (coarse ? "123" : "123hr");
      const int fd = ::open((dir / name).c_str(), O_RDONLY);
      EXPECT_GE(fd, 0) << name;
      FreeFormReader in(fd, 1, name);
      if (coarse) {
        // The callback tells the reader which array each field of the file belongs in; w_extra
        // receives the value after W.
        read_state_file(
            in, state_files[n], true, [&](StateField f) -> FieldArray& { return coarse_field(p->a, f); }, &p->w_extra);
      } else {
        // Set before the first record is read, as it changes how the reader takes the text.
        in.take_fine_writers_largest_text();
        check::read_fine_file(n, in, p->fine);
      }
      ::close(fd);
    }
  }
  return p;
}

// Stricter than ==, and kinder to NaN: +0.0 and -0.0 count as different, while two NaNs with the
// same bits count as equal.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A NetCDF file open for reading.
class Nc {
 public:
  // A failed open is only remembered here; a test asks ok() before it relies on the contents.
  explicit Nc(const fs::path& p) { status_ = nc_open(p.c_str(), NC_NOWRITE, &id_); }
  ~Nc() {
    if (status_ == NC_NOERR) nc_close(id_);
  }
  // A copy would close the same id a second time.
  Nc(const Nc&) = delete;
  Nc& operator=(const Nc&) = delete;
  bool ok() const { return status_ == NC_NOERR; }
  int id() const { return id_; }

  // An unknown name marks the test as failed but does not stop it.
  int var(const std::string& name) const {
    int v = -1;
    EXPECT_EQ(nc_inq_varid(id_, name.c_str(), &v), NC_NOERR) << name;
    return v;
  }
  // The names of a variable's dimensions, in order.
  std::vector<std::string> dims(const std::string& name) const {
    int n = 0, ids[NC_MAX_VAR_DIMS];
    nc_inq_var(id_, var(name), nullptr, nullptr, &n, ids, nullptr);
    std::vector<std::string> names;
    for (int d = 0; d < n; ++d) {
      // NC_MAX_NAME does not count the terminating null, hence the extra byte.
      char dim[NC_MAX_NAME + 1];
      nc_inq_dimname(id_, ids[d], dim);
      names.emplace_back(dim);
    }
    return names;
  }
  std::size_t dim_length(const std::string& name) const {
    int d = -1;
    std::size_t n = 0;
    EXPECT_EQ(nc_inq_dimid(id_, name.c_str(), &d), NC_NOERR) << name;
    nc_inq_dimlen(id_, d, &n);
    return n;
  }
  // Reads the whole variable, the last dimension running fastest. TEMP on (Z, X) gives 128 * 512 =
  // 65536 values, with the value at row r and column c in v[r * 512 + c].
  std::vector<double> values(const std::string& name) const {
    std::size_t count = 1;
    for (const std::string& d : dims(name)) count *= dim_length(d);
    std::vector<double> v(count);
    EXPECT_EQ(nc_get_var_double(id_, var(name), v.data()), NC_NOERR) << name;
    return v;
  }
  // A text attribute; "(none)" when there is none.
  std::string text(const std::string& var_name, const std::string& att) const {
    // An empty variable name selects the global attributes.
    const int v = var_name.empty() ? NC_GLOBAL : var(var_name);
    std::size_t n = 0;
    // Absence is an answer and not a failure here, so a test can also expect that an attribute is
    // not there.
    if (nc_inq_attlen(id_, v, att.c_str(), &n) != NC_NOERR) return "(none)";
    // The length comes from the library because attribute text is not null-terminated.
    std::string s(n, '\0');
    nc_get_att_text(id_, v, att.c_str(), s.data());
    return s;
  }
  bool has_attribute(const std::string& var_name, const std::string& att) const {
    return nc_inq_attid(id_, var(var_name), att.c_str(), nullptr) == NC_NOERR;
  }

 private:
  int id_ = -1;
  int status_;
};

// A field's held points as the files' table gives them, coarse or fine.
HeldPoints points_of(StateField f, bool fine) { return fine ? file_of(f).fine_points() : file_of(f).coarse_points(); }

// Values in the order of a variable on (z, x): x runs fastest.
template <class At>
std::size_t count_differences(const std::vector<double>& got, const HeldPoints& p, At at) {
  // j runs through got in storage order while i and k are the 1-based indices of the field arrays,
  // which start at the first held point. got must therefore hold a value for every point of p; the
  // callers check the dimensions beforehand. Returning a count gives one message per variable
  // instead of one per value.
  std::size_t differ = 0, j = 0;
  for (int k = p.k_first(); k <= p.k_last(); ++k) {
    for (int i = p.i_first(); i <= p.i_last(); ++i) differ += same_bits(got[j++], at(i, k)) ? 0 : 1;
  }
  return differ;
}

// The fine values averaged onto coarse point (i, k), minus the coarse one.
double round_trip(const FieldArray& coarse, const FieldArray& fine, Staggering s, int i, int k) {
  // Centres pair up in both directions: coarse cell (2, 2) covers fine cells 2 and 3 each way, and
  // i = 513 covers fine 1024 and 1025. A coarse face coincides with a single fine face across its
  // direction, so only the other direction is averaged.
  double averaged = 0;
  switch (s) {
    case Staggering::Centre:
      // The order of the additions matters, because the result is compared bit for bit and
      // floating-point sums depend on their order.
      averaged = (fine(2 * i - 2, 2 * k - 2) + fine(2 * i - 1, 2 * k - 2) + fine(2 * i - 2, 2 * k - 1) +
                  fine(2 * i - 1, 2 * k - 1)) /
                 4;
      break;
    case Staggering::U:
      // Coarse U face i is fine face 2i - 1: face 1 stays at 1 and face 513 becomes 1025. The two
      // values are the fine rows 2k - 2 and 2k - 1 beside it.
      averaged = (fine(2 * i - 1, 2 * k - 2) + fine(2 * i - 1, 2 * k - 1)) / 2;
      break;
    case Staggering::W:
      // The same with the directions exchanged: coarse W face k = 129 is fine face 257, and the
      // two values lie in neighbouring fine columns.
      averaged = (fine(2 * i - 2, 2 * k - 1) + fine(2 * i - 1, 2 * k - 1)) / 2;
      break;
  }
  return averaged - coarse(i, k);
}

std::string sha256sum(const fs::path& dir, const std::string& name) {
  const Outcome o = run_in(dir, {"sha256sum", name}, std::nullopt);
  EXPECT_EQ(o.status, 0) << o.err;
  // sha256sum prints 64 hexadecimal digits ahead of the file name.
  return o.out.substr(0, 64);
}

// The sample state, regridded and copied to NetCDF once for the tests that
// only read it.
class SampleCopy : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The order is fixed: the regrid needs the coarse files, and the check needs the fine files
    // that the regrid makes. The digits 1, 2, 3 name state 123.
    dir_ = new Scratch;
    copy_sample_state(dir_->path());
    regrid(dir_->path());
    report_ = new Outcome(check(dir_->path(), {"--netcdf", "state.nc", "1", "2", "3"}));
  }
  static void TearDownTestSuite() {
    delete report_;
    delete dir_;
  }
  static const fs::path& dir() { return dir_->path(); }
  static const Outcome& report() { return *report_; }

 private:
  static Scratch* dir_;
  static Outcome* report_;
};
Scratch* SampleCopy::dir_ = nullptr;
Outcome* SampleCopy::report_ = nullptr;

TEST_F(SampleCopy, EveryValueAsTheFilesHoldItOnItsCoordinates) {
  // Stops at once on failure, since everything below reads the file this run should have written.
  ASSERT_EQ(report().status, 0) << report().err;
  EXPECT_EQ(report().out, check(dir(), {"1", "2", "3"}).out) << "the report as without --netcdf";
  const Nc nc(dir() / "state.nc");
  ASSERT_TRUE(nc.ok());
  int format = 0;
  nc_inq_format(nc.id(), &format);
  EXPECT_EQ(format, NC_FORMAT_64BIT_OFFSET);
  const auto p = parse(dir());
  const Fields& a = p->a;

  // Each dimension is the coordinate of the points some file holds, and no
  // other: X from the cell centres i = 2..513, X_U from i = 1 (x = 0).
  const struct {
    const char* name;
    std::size_t length;
    const CoordArray& c;
    // The 1-based index of the first held point. For X, entry 0 of the variable is a.X(2) and
    // entry 511 is a.X(513).
    int first;
    const char* axis;
  } axes[] = {{"X", 512, a.X, 2, "X"},        {"Z", 128, a.Z, 2, "Z"},      {"X_U", 513, a.X_U, 1, "X"},
              {"Z_W", 129, a.Z_W, 1, "Z"},    {"X2", 1024, a.X2, 2, "X"},   {"Z2", 256, a.Z2, 2, "Z"},
              {"X_U2", 1025, a.X_U2, 1, "X"}, {"Z_W2", 257, a.Z_W2, 1, "Z"}};
  int dims = 0;
  nc_inq_ndims(nc.id(), &dims);
  // The count rules out any further dimension, which the checks by name alone would not notice.
  EXPECT_EQ(dims, 9) << "the eight axes and bnds";
  EXPECT_EQ(nc.dim_length("bnds"), 2u);
  for (const auto& axis : axes) {
    SCOPED_TRACE(axis.name);
    ASSERT_EQ(nc.dim_length(axis.name), axis.length);
    EXPECT_EQ(nc.dims(axis.name), std::vector<std::string>{axis.name});
    const std::vector<double> c = nc.values(axis.name);
    for (std::size_t j = 0; j < c.size(); ++j) {
      ASSERT_TRUE(same_bits(c[j], axis.c(axis.first + static_cast<int>(j)))) << j;
    }
    EXPECT_EQ(nc.text(axis.name, "axis"), axis.axis);
    EXPECT_EQ(nc.text(axis.name, "units"), "1");
    // Only the vertical axes say which way is up; on the others the attribute must be absent.
    EXPECT_EQ(nc.text(axis.name, "positive"), axis.axis == std::string("Z") ? "up" : "(none)");
    EXPECT_NE(nc.text(axis.name, "long_name"), "(none)");
    // The cells around the points tile the domain, each holding its point;
    // the end points get half cells.
    const std::string bounds = std::string(axis.name) + "_bnds";
    EXPECT_EQ(nc.text(axis.name, "bounds"), bounds);
    EXPECT_EQ(nc.dims(bounds), (std::vector<std::string>{axis.name, "bnds"}));
    // Two edges for each point: b[2j] is the lower edge of cell j and b[2j + 1] the upper one.
    const std::vector<double> b = nc.values(bounds);
    ASSERT_EQ(b.size(), 2 * c.size());
    EXPECT_EQ(b.front(), 0.0);
    // The domain is 4 wide and 1 high, and the cells must reach exactly to its ends.
    EXPECT_EQ(b.back(), axis.axis == std::string("X") ? 4.0 : 1.0);
    for (std::size_t j = 0; j < c.size(); ++j) {
      // The point may lie on an edge of its cell, as x = 0 does on X_U, but no cell may be empty.
      ASSERT_TRUE(b[2 * j] <= c[j] && c[j] <= b[2 * j + 1] && b[2 * j] < b[2 * j + 1]) << j;
      if (j + 1 < c.size()) {
        // Neighbouring cells share an edge exactly, so there is neither a gap nor an overlap.
        ASSERT_EQ(b[2 * j + 1], b[2 * j + 2]) << j;
      }
    }
  }
  {
    SCOPED_TRACE("W_EXTRA, the coarse W file's value after W");
    EXPECT_EQ(nc.dims("W_EXTRA"), (std::vector<std::string>{"Z_W", "X"}));
    EXPECT_EQ(count_differences(nc.values("W_EXTRA"), points_of(StateField::W, false),
                                [&](int i, int k) { return p->w_extra(i, k); }),
              0u);
  }
  EXPECT_EQ(nc.values("X_U").front(), 0.0);
  EXPECT_EQ(nc.values("X_U").back(), 4.0);
  EXPECT_EQ(nc.values("Z_W2").back(), 1.0);

  for (const StateField f : state_fields) {
    const std::string name = name_of(f);
    SCOPED_TRACE(name);
    const Staggering s = file_of(f).staggering;
    // A field is shifted in one direction at most: U lies on (Z, X_U), W on (Z_W, X) and the
    // others on (Z, X).
    const std::string x = s == Staggering::U ? "X_U" : "X", z = s == Staggering::W ? "Z_W" : "Z";
    const std::string letter(1, file_of(f).letter);
    EXPECT_EQ(nc.dims(name), (std::vector<std::string>{z, x}));
    EXPECT_EQ(nc.dims(name + "2"), (std::vector<std::string>{z + "2", x + "2"}));
    EXPECT_EQ(nc.dims(name + "_round_trip"), (std::vector<std::string>{z, x}));
    const FieldArray& coarse = coarse_field(a, f);
    const FieldArray& fine = p->fine[f];
    EXPECT_EQ(count_differences(nc.values(name), points_of(f, false), [&](int i, int k) { return coarse(i, k); }), 0u);
    EXPECT_EQ(count_differences(nc.values(name + "2"), points_of(f, true), [&](int i, int k) { return fine(i, k); }),
              0u);
    // Recomputed from the values parsed from text, so this checks the tool's own averaging as well
    // as the writing.
    EXPECT_EQ(count_differences(nc.values(name + "_round_trip"), points_of(f, false),
                                [&](int i, int k) { return round_trip(coarse, fine, s, i, k); }),
              0u);
    EXPECT_EQ(nc.text(name, "source_file"), letter + "123");
    EXPECT_EQ(nc.text(name + "2", "source_file"), letter + "123hr");
    EXPECT_EQ(nc.text(name + "_round_trip", "source_file_fine"), letter + "123hr") << "each name its own attribute";
    EXPECT_EQ(nc.text(name + "_round_trip", "source_file_coarse"), letter + "123");
    EXPECT_FALSE(nc.has_attribute(name + "_round_trip", "source_file"));
    for (const std::string& v : {name, name + "2", name + "_round_trip"}) {
      EXPECT_EQ(nc.text(v, "units"), "1");
      EXPECT_NE(nc.text(v, "long_name"), "(none)");
      EXPECT_FALSE(nc.has_attribute(v, "_FillValue")) << "no fill value invented";
    }
  }

  EXPECT_EQ(nc.text("", "Conventions"), "CF-1.10");
  EXPECT_EQ(nc.text("", "history"), "regrid2x-check --netcdf state.nc 1 2 3");
  EXPECT_EQ(nc.text("", "source").rfind("regrid2x-check (regrid2x) ", 0), 0u);
  EXPECT_NE(nc.text("", "title").find("\"123\""), std::string::npos);
  EXPECT_EQ(nc.text("", "comparison"),
            "identical: f123hr u123hr w123hr are exactly what regrid2x makes of f123 u123 w123");
  for (const char* name : {"f123", "u123", "w123", "f123hr", "u123hr", "w123hr"}) {
    // A name of four characters is coarse and a longer one fine: f123 gives coarse_f and f123hr
    // gives fine_f.
    const std::string key = std::string(std::strlen(name) > 4 ? "fine_" : "coarse_") + name[0];
    EXPECT_EQ(nc.text("", key + "_file"), name);
    EXPECT_EQ(nc.text("", key + "_sha256"), sha256sum(dir(), name)) << name;
  }
}

// ncdump, the library's own client, shows the header and, at 17 digits,
// the same doubles.
TEST_F(SampleCopy, NcdumpShowsTheHeaderAndTheSameValues) {
  const Outcome header = run_in(dir(), {"ncdump", "-h", "state.nc"}, std::nullopt);
  ASSERT_EQ(header.status, 0) << header.err;
  for (const char* line :
       {"\tX = 512 ;", "\tZ_W2 = 257 ;", "\tdouble U(Z, X_U) ;", "\tdouble W2(Z_W2, X2) ;",
        "\tdouble TEMP_round_trip(Z, X) ;", "\t\t:Conventions = \"CF-1.10\" ;", "\t\tZ:positive = \"up\" ;",
        "\t\t:history = \"regrid2x-check --netcdf state.nc 1 2 3\" ;"}) {
    // The added line feed makes the match run to the end of the line, so nothing may follow the
    // expected text.
    EXPECT_NE(header.out.find(std::string(line) + "\n"), std::string::npos) << line;
  }
  const Nc nc(dir() / "state.nc");
  for (const char* var : {"X_U", "Z_W2", "W", "U_round_trip"}) {
    SCOPED_TRACE(var);
    // Seventeen significant digits are enough to get back every finite double exactly.
    const Outcome dump = run_in(dir(), {"ncdump", "-p", "17,17", "-v", var, "state.nc"}, std::nullopt);
    ASSERT_EQ(dump.status, 0) << dump.err;
    // The search starts at the data section, past any mention in the header. The space before the
    // name and the equals sign after it keep a longer name from matching.
    std::string data = dump.out.substr(dump.out.find(std::string(" ") + var + " =", dump.out.find("data:")));
    data = data.substr(data.find('=') + 1);
    std::vector<double> shown;
    std::istringstream in(data);
    // strtod skips leading white space and stops at the first character that is not part of the
    // number, so the line breaks and the closing semicolon do no harm.
    for (std::string item; std::getline(in, item, ',');) shown.push_back(std::strtod(item.c_str(), nullptr));
    const std::vector<double> got = nc.values(var);
    ASSERT_EQ(shown.size(), got.size());
    std::size_t differ = 0;
    for (std::size_t j = 0; j < got.size(); ++j) differ += same_bits(shown[j], got[j]) ? 0 : 1;
    EXPECT_EQ(differ, 0u);
  }
}

// No date, host, user or folder in the file: the same state gives the same
// bytes on every run, from any folder.
TEST_F(SampleCopy, SameBytesOnEveryRunFromAnyFolder) {
  Scratch other;
  copy_sample_state(other.path());
  regrid(other.path());
  fs::create_directory(other / "out");
  // The three copies differ in folder and in the way the path is given, relative or absolute, but
  // all are called state.nc: the history records the bare name, so another name would change the
  // bytes.
  ASSERT_EQ(check(other.path(), {"--netcdf", "out/state.nc", "1", "2", "3"}).status, 0);
  ASSERT_EQ(check(dir(), {"--netcdf", (other / "state.nc").string(), "1", "2", "3"}).status, 0);
  const std::string bytes = read_file(dir() / "state.nc");
  // Comparing inside EXPECT_TRUE keeps the binary contents out of a failure message.
  EXPECT_TRUE(read_file(other / "out" / "state.nc") == bytes);
  EXPECT_TRUE(read_file(other / "state.nc") == bytes);
}

// NaN stays NaN, in the fields and their round trips, and nothing stands
// in for it.
TEST(NetCdf, NanStaysNan) {
  Scratch dir;
  const State s = nan_state();
  write_state(dir.path(), s);
  regrid(dir.path());
  const Outcome o = check(dir.path(), {"--netcdf", "nan.nc", "1", "2", "3"});
  ASSERT_EQ(o.status, 0) << o.err;
  const Nc nc(dir / "nan.nc");
  ASSERT_TRUE(nc.ok());
  const std::vector<double> alpha = nc.values("ALPHA"), trip = nc.values("ALPHA_round_trip");
  // The position of coarse point i = 51, k = 26: held points start at 2 and a row has 512 of them,
  // so it is 24 * 512 + 49 = 12337.
  const std::size_t at = (26 - 2) * 512 + (51 - 2);
  EXPECT_TRUE(std::isnan(alpha[at]));
  EXPECT_TRUE(std::isnan(trip[at]));
  // The coarse neighbour at i = 52 keeps its value, so the NaN has not spread in the copy.
  EXPECT_EQ(alpha[at + 1], 1.0);
  EXPECT_EQ(trip[at + 10], 0.0) << "away from the cell, the round trip of a constant field";
  std::size_t nans = 0;
  // The regrid may carry the NaN into several fine cells, so the test asks for at least one and
  // not for a number.
  for (const double v : nc.values("ALPHA2")) nans += std::isnan(v) ? 1 : 0;
  EXPECT_GT(nans, 0u);
  for (const char* var : {"MU", "MU2", "MU_round_trip"}) {
    std::size_t finite = 0;
    for (const double v : nc.values(var)) finite += std::isnan(v) ? 0 : 1;
    // MU is expected to be NaN throughout, so a single finite value in any of the three variables
    // fails.
    EXPECT_EQ(finite, 0u) << var;
  }
}

// The fingerprints in the JSON are those of the whole files, also where the
// reading stops early: after a coarse file's last record, and at a fine
// file's first difference.
TEST(Fingerprints, OfEachWholeFile) {
  Scratch dir;
  copy_sample_state(dir.path());
  regrid(dir.path());
  // The added text lies after the last record, so the reader stops before it, yet the fingerprint
  // has to include it.
  write_file(dir / "w123", read_file(dir / "w123") + "trailing words that no record reads\n");
  std::string f = read_file(dir / "f123hr");
  // The replacement always differs from what was there: a 1 becomes 2 and anything else becomes 1.
  f[3] = f[3] == '1' ? '2' : '1';  // a difference in the first line
  write_file(dir / "f123hr", f);
  const Outcome o = check(dir.path(), {"--json", "1", "2", "3"});
  // Status 1 reports the changed fine file; the words added to w123 do not stop the check.
  ASSERT_EQ(o.status, 1) << o.err;
  const nlohmann::json report = nlohmann::json::parse(o.out);
  ASSERT_EQ(report["sha256"].size(), 6u);
  for (const char* name : {"f123", "u123", "w123", "f123hr", "u123hr", "w123hr"}) {
    // sha256sum runs on the files as altered above, so a fingerprint of only the part that was
    // read would not match for w123 or f123hr.
    EXPECT_EQ(report["sha256"][name], sha256sum(dir.path(), name)) << name;
  }
  EXPECT_EQ(report["files"]["f123hr"]["line"], 1);
}

}  // namespace
