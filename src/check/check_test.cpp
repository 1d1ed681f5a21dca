// regrid2x-check run as a user runs it, on synthetic states whose figures
// are known in closed form, and on the sample state against figures that
// the test computes on its own from the files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "base/fpmode.h"
#include "driver/steps.h"
#include "fields/fields.h"
#include "support/checkrun.h"
#include "support/runner.h"

namespace {

using namespace testing_support;
using json = nlohmann::json;
using namespace check_support;

// Runs the check with --json on state 1 2 3 and returns the parsed report. The expectations are
// not fatal, so after a wrong status the output is still parsed, and output that is no JSON ends
// the test by an exception. A status of 1 still comes with a full report and a silent standard
// error.
json check_json(const fs::path& dir, int status = 0) {
  const Outcome o = check(dir, {"--json", "1", "2", "3"});
  EXPECT_EQ(o.status, status) << o.err;
  EXPECT_EQ(o.err, "");
  return json::parse(o.out);
}

// A figure that JSON shows as null (NaN or infinity) reads as NaN.
double num(const json& j) { return j.is_null() ? std::nan("") : j.get<double>(); }

// The constants are short binary fractions, so they survive both the interpolation and the five
// digits of the fine text, and the figures can be compared with EXPECT_EQ instead of a tolerance.
TEST(Check, ConstantFieldsCarryOverExactly) {
  Scratch dir;
  State s;
  s.ALPHA = [](double, double) { return 2.0; };
  s.PRESS = [](double, double) { return -3.0; };
  s.MU = [](double, double) { return 0.25; };
  s.U = [](double, double) { return 1.5; };
  s.W = [](double, double) { return 0.5; };  // nonzero at both walls
  write_state(dir.path(), s);
  regrid(dir.path());
  const json r = check_json(dir.path());
  const struct {
    const char* field;
    double value;
  } constants[] = {{"ALPHA", 2.0}, {"PRESS", -3.0}, {"MU", 0.25}, {"U", 1.5}, {"W", 0.5}};
  for (const auto& c : constants) {
    SCOPED_TRACE(c.field);
    const json& f = r["fields"][c.field];
    for (const char* grid : {"coarse", "fine"}) {
      EXPECT_EQ(num(f[grid]["min"]), c.value);
      EXPECT_EQ(num(f[grid]["max"]), c.value);
      EXPECT_EQ(num(f[grid]["mean"]), c.value);
      // A constant field jumps neither at the seam nor inside, so the ratio would be 0/0; the
      // report must give 0, and a null, read as NaN by num, would fail here.
      EXPECT_EQ(num(f["seam"][grid]), 0.0);
    }
    EXPECT_EQ(num(f["mean_drift"]), 0.0);
    EXPECT_EQ(num(f["round_trip"]), 0.0);
  }
  for (const char* grid : {"coarse", "fine"}) {
    // W is 0.5 on both walls, so the largest |W| there is 0.5 on either grid.
    EXPECT_EQ(num(r["walls"][grid]["bottom"]), 0.5);
    EXPECT_EQ(num(r["walls"][grid]["top"]), 0.5);
    EXPECT_EQ(num(r["divergence"][grid]["max"]), 0.0) << "constant U and W";
  }
  // TEMP = 1 - z, the state the walls hold: carried over up to the five
  // digits of the fine text.
  const json& T = r["fields"]["TEMP"];
  EXPECT_EQ(num(T["coarse"]["mean"]), 0.5);
  EXPECT_NEAR(num(T["fine"]["mean"]), 0.5, 1e-7);
  EXPECT_LT(std::fabs(num(T["mean_drift"])), 1e-7);
  EXPECT_LT(num(T["round_trip"]), 1e-5);
  EXPECT_TRUE(r["identical"].get<bool>());
}

// The seam figure is the largest jump across the periodic boundary over the largest jump between
// neighbouring columns inside. ALPHA breaks the period on purpose and PRESS keeps it, so one must
// give a large ratio and the other about 1.
TEST(Check, SeamOfAFieldLinearInXAndOfAPeriodicOne) {
  Scratch dir;
  State s;
  s.ALPHA = [](double x, double) { return x; };
  s.PRESS = [](double x, double z) { return std::sin(std::numbers::pi * x / 2) * (1 + z); };
  write_state(dir.path(), s);
  regrid(dir.path());
  const json r = check_json(dir.path());
  // x jumps by 4 - h across the seam and by h between neighbours inside.
  // The fine columns beside the seam are interpolated across it from the
  // periodic boundary layer (x = -h/2 holds 4 - h/2): 1 + h/4 at x = h/4 and
  // 3 - h/4 at x = 4 - h/4, so the jump of 2 - h/2 across stands beside one
  // of 1 - h/2 to the next column.
  const json& a = r["fields"]["ALPHA"]["seam"];
  // With h = 1/128 this is 511 on the coarse grid. On the fine one it is (511/256) / (255/256) =
  // 511/255, about 2.004, since the interpolation spreads the jump over several columns.
  EXPECT_NEAR(num(a["coarse"]), (4 - h) / h, 1e-6);
  EXPECT_NEAR(num(a["fine"]), (2 - h / 2) / (1 - h / 2), 1e-3) << "the fine text's five digits";
  // A periodic field jumps across the seam as between any two neighbours.
  const json& p = r["fields"]["PRESS"]["seam"];
  // The sine is steepest at x = 0, the seam, and equally steep at x = 2 inside, so the ratio is 1
  // up to rounding. The lower bound shows that the seam's jump was really measured and not left at
  // 0.
  EXPECT_LE(num(p["coarse"]), 1.0 + 1e-9);
  EXPECT_GT(num(p["coarse"]), 0.99);
  EXPECT_LE(num(p["fine"]), 1.01);
}

// U = dpsi/dz and W = -dpsi/dx as differences of a stream function at the
// cell corners: the coarse velocity is divergence-free to rounding, the
// interpolated one is not.
TEST(Check, DivergenceOfAVelocityFromAStreamFunction) {
  // Each corner value of psi enters a cell's four face differences twice with opposite signs, so
  // the coarse sum cancels whatever psi is. Interpolating U and W separately breaks that pairing,
  // which is why the fine maximum must exceed the coarse one.
  Scratch dir;
  const auto psi = [](double x, double z) {
    return std::sin(std::numbers::pi * z) * std::sin(std::numbers::pi * x / 2) / 10;
  };
  State s;
  s.U = [&](double x, double z) { return (psi(x, z + h / 2) - psi(x, z - h / 2)) / h; };
  s.W = [&](double x, double z) { return -(psi(x + h / 2, z) - psi(x - h / 2, z)) / h; };
  write_state(dir.path(), s);
  regrid(dir.path());
  const json r = check_json(dir.path());
  const json& d = r["divergence"];
  EXPECT_LT(num(d["coarse"]["max"]), 1e-10) << "rounding only";
  EXPECT_LT(num(d["coarse"]["rms"]), 1e-10);
  EXPECT_GT(num(d["fine"]["max"]), num(d["coarse"]["max"]));
  // A null in the report reads as NaN, so this also refuses a figure that could not be computed.
  EXPECT_TRUE(std::isfinite(num(d["fine"]["rms"])));
  EXPECT_LT(num(r["walls"]["coarse"]["bottom"]), 1e-15) << "psi is 0 on the walls";
}

// The sample state, against figures the test computes from the files with
// its own reader.
struct Grid {
  // The files run through k fastest, so a step in i skips a whole column of values. The indices
  // keep the regrid's numbering, in which interior cells start at 2, and the accessors subtract
  // that start; they check no bounds.
  int nx, nz;
  std::vector<double> T, U, W;  // TEMP at (i, k), i = 2..nx+1; U from i = 1; W from k = 1
  double& t(int i, int k) { return T[static_cast<std::size_t>((i - 2) * nz + (k - 2))]; }
  double& u(int i, int k) { return U[static_cast<std::size_t>((i - 1) * nz + (k - 2))]; }
  // W lies on the horizontal faces, one more than there are cells, so its columns are nz + 1 long:
  // with nz = 128, w(3, 1) is element 129, where t(3, 2) is element 128.
  double& w(int i, int k) { return W[static_cast<std::size_t>((i - 2) * (nz + 1) + (k - 1))]; }
};

// Keeps the values in file order and drops the two coordinates, as Grid finds a point by its
// position alone. Each line must hold at least three numbers; a fourth and later ones are ignored,
// so f123 yields TEMP only.
std::vector<double> third_values(const fs::path& file) {
  std::ifstream in(file);
  std::vector<double> v;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    double x, z, value;
    fields >> x >> z >> value;
    v.push_back(value);
  }
  return v;
}

Grid read_grid(const fs::path& dir, const std::string& suffix, int nx, int nz) {
  return {nx, nz, third_values(dir / ("f123" + suffix)), third_values(dir / ("u123" + suffix)),
          third_values(dir / ("w123" + suffix))};
}

// Recomputes the figures with plain loops over the text files, sharing no arithmetic with the
// tool. Extremes are compared exactly, as both sides pick one of the same numbers; means and
// ratios get a tolerance, as the order of summing may differ.
TEST(Check, SampleStateFiguresAgreeWithAnIndependentReckoning) {
  Scratch dir;
  copy_sample_state(dir.path());
  regrid(dir.path());
  const json r = check_json(dir.path());
  Grid coarse = read_grid(dir.path(), "", cx, cz), fine = read_grid(dir.path(), "hr", 2 * cx, 2 * cz);
  for (Grid* g : {&coarse, &fine}) {
    SCOPED_TRACE(g == &coarse ? "coarse" : "fine");
    const char* grid = g == &coarse ? "coarse" : "fine";
    // The domain is 1 high and its cells are square, so this one length serves for both directions
    // in the divergence below.
    const double cell = 1.0 / g->nz;
    double sum = 0, lo = 1e300, hi = -1e300;
    for (double v : g->T) {
      sum += v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    const json& T = r["fields"]["TEMP"][grid];
    EXPECT_NEAR(num(T["mean"]), sum / static_cast<double>(g->T.size()), 1e-12);
    EXPECT_EQ(num(T["min"]), lo);
    EXPECT_EQ(num(T["max"]), hi);
    double wsum = 0, bottom = 0, top = 0;
    for (int i = 2; i <= g->nx + 1; ++i) {
      // The two wall faces bound only half a cell's height each, so they weigh one half. For nz =
      // 128 the 129 weights add up to 127 + 2 * 0.5 = 128, which is why the sum is divided by nx *
      // nz.
      for (int k = 1; k <= g->nz + 1; ++k) wsum += (k == 1 || k == g->nz + 1 ? 0.5 : 1.0) * g->w(i, k);
      bottom = std::max(bottom, std::fabs(g->w(i, 1)));
      top = std::max(top, std::fabs(g->w(i, g->nz + 1)));
    }
    EXPECT_NEAR(num(r["fields"]["W"][grid]["mean"]), wsum / (g->nx * g->nz), 1e-12);
    EXPECT_EQ(num(r["walls"][grid]["bottom"]), bottom);
    EXPECT_EQ(num(r["walls"][grid]["top"]), top);
    double usum = 0;
    // Stops at nx although the file goes on to nx + 1: that last face is face 1 again across the
    // periodic boundary and would be counted twice.
    for (int i = 1; i <= g->nx; ++i) {
      for (int k = 2; k <= g->nz + 1; ++k) usum += g->u(i, k);
    }
    EXPECT_NEAR(num(r["fields"]["U"][grid]["mean"]), usum / (g->nx * g->nz), 1e-12);
    double dmax = 0, dsq = 0;
    for (int i = 2; i <= g->nx + 1; ++i) {
      for (int k = 2; k <= g->nz + 1; ++k) {
        // Outflow less inflow of cell (i, k): face i lies on its right and i - 1 on its left, and
        // likewise k above and k - 1 below. The first cell, (2, 2), thus uses u(1, 2) and the
        // bottom wall's w(2, 1).
        const double D = (g->u(i, k) - g->u(i - 1, k) + g->w(i, k) - g->w(i, k - 1)) / cell;
        dmax = std::max(dmax, std::fabs(D));
        dsq += D * D;
      }
    }
    // Both tolerances scale with the largest divergence, since the rounding of the differences is
    // magnified by the division by the cell.
    EXPECT_NEAR(num(r["divergence"][grid]["max"]), dmax, 1e-9 * dmax);
    EXPECT_NEAR(num(r["divergence"][grid]["rms"]), std::sqrt(dsq / (g->nx * g->nz)), 1e-9 * dmax);
  }
  // U's round trip: the two fine values on each coarse face.
  double worst = 0, ulo = 1e300, uhi = -1e300;
  // All cx + 1 faces are taken here, as this is a maximum and a repeated face cannot change it.
  for (int i = 1; i <= cx + 1; ++i) {
    for (int k = 2; k <= cz + 1; ++k) {
      // Coarse face i is fine face 2i - 1, and coarse row k covers fine rows 2k - 2 and 2k - 1.
      // Face 1 with row 2 reads fine rows 2 and 3 of face 1; the last, face 513 with row 129,
      // reads rows 256 and 257 of face 1025.
      const double averaged = (fine.u(2 * i - 1, 2 * k - 2) + fine.u(2 * i - 1, 2 * k - 1)) / 2;
      worst = std::max(worst, std::fabs(averaged - coarse.u(i, k)));
      ulo = std::min(ulo, coarse.u(i, k));
      uhi = std::max(uhi, coarse.u(i, k));
    }
  }
  // The round trip is relative: the worst deviation over the range of the coarse field.
  EXPECT_NEAR(num(r["fields"]["U"]["round_trip"]), worst / (uhi - ulo), 1e-12);
  // TEMP's seam on the coarse grid: last interior column beside the first.
  double across = 0, inside = 0;
  for (int k = 2; k <= cz + 1; ++k) {
    // Columns cx + 1 and 2 are neighbours through the periodic boundary. The two maxima are taken
    // over the rows independently, so the figure is a ratio of maxima and not the largest ratio of
    // a row.
    across = std::max(across, std::fabs(coarse.t(cx + 1, k) - coarse.t(2, k)));
    for (int i = 2; i <= cx; ++i) inside = std::max(inside, std::fabs(coarse.t(i + 1, k) - coarse.t(i, k)));
  }
  EXPECT_NEAR(num(r["fields"]["TEMP"]["seam"]["coarse"]), across / inside, 1e-12);
}

// The divergence of the fresh regrid's own fine U and W, before their text,
// against NumPy's divergence of bilinear velocities that NumPy makes from
// the coarse U and W (their boundary layers filled as the regrid fills
// them, in the test's process by the tool's own steps): on the staggered
// grids every fine point lies on a coarse line or at 1/4, 1/2 or 3/4
// between two, and the weights are applied in the regrid's order,
// ((w11 f11 + w21 f21) + w22 f22) + w12 f12 inside a cell and a f1 + b f2
// on a line.
TEST(Check, TheFineDivergenceBeforeTheText) {
  // The steps run twice: once by the tool, whose files the check then reads, and once in this
  // process, which keeps the fine arrays before any rounding to text. The script compares those
  // arrays with its own and then the report with both.
  Scratch dir;
  copy_sample_state(dir.path());
  regrid(dir.path());
  {
    const regrid2x::FlushToZero as_the_tool_runs;
    regrid2x::Fields a;
    regrid2x::allocfields(a);
    // The current folder belongs to the whole process, so it is put back as soon as the steps have
    // read the state.
    const fs::path here = fs::current_path();
    fs::current_path(dir.path());
    regrid2x::read_coarse_state(regrid2x::name_state(1, 2, 3, ""), a);
    regrid2x::regrid_state(a);
    fs::current_path(here);
    json shapes = json::object();
    std::string bytes;
    const auto put = [&](const char* name, const double* data, std::size_t n, json shape) {
      // The offset is noted before the bytes are appended, and in doubles rather than bytes,
      // because the script slices an array of doubles.
      shapes[name] = {{"at", bytes.size() / sizeof(double)}, {"shape", std::move(shape)}};
      bytes.append(reinterpret_cast<const char*>(data), n * sizeof(double));
    };
    for (const auto& [name, f] : {std::pair{"U", &a.U}, {"W", &a.W}, {"U2", &a.U2}, {"W2", &a.W2}}) {
      // Rows come first in the shape because i runs fastest in memory, the reverse of the text
      // files' order. The boundary layers are included, so the script's index 0 is i = 1 or k = 1.
      put(name, f->data(), f->size(), {f->nk(), f->ni()});
    }
    for (const auto& [name, c] : {std::pair{"X", &a.X},
                                  {"Z", &a.Z},
                                  {"X_U", &a.X_U},
                                  {"Z_W", &a.Z_W},
                                  {"X2", &a.X2},
                                  {"Z2", &a.Z2},
                                  {"X_U2", &a.X_U2},
                                  {"Z_W2", &a.Z_W2}}) {
      put(name, c->data(), static_cast<std::size_t>(c->size()), {c->size()});
    }
    write_file(dir / "arrays", bytes);
    write_file(dir / "arrays.json", shapes.dump());
  }
  const json r = check_json(dir.path());
  write_file(dir / "check.json", r.dump());
  // The interpolated arrays are compared as 64-bit patterns, so even a zero of the other sign
  // fails. D then covers the 1024 by 256 interior cells of width 1/256. Its maximum must match the
  // report exactly, its rms to 1e-14, as that sum depends on the order of adding. Lastly the
  // maxima must rise from the coarse grid to the fine one before its text and on to the text
  // itself.
  const Outcome numpy = run_in(dir.path(), {REGRID2X_PYTHON, "-c", R"(
import json, numpy as np
raw, shapes = np.fromfile('arrays'), json.load(open('arrays.json'))
A = {k: raw[v['at']:v['at'] + int(np.prod(v['shape']))].reshape(v['shape']) for k, v in shapes.items()}

def bilinear(f, x, z, xt, zt, shape):
    # f[k - 1, i - 1] on x(i), z(k); every target within the source's range.
    out = np.zeros(shape)
    ix = np.maximum(np.searchsorted(x, xt, side='left'), 1)  # x[ix - 1] < xt <= x[ix], 0-based
    kz = np.maximum(np.searchsorted(z, zt, side='left'), 1)
    for n, t in enumerate(zt):
        zl, zh = z[kz[n] - 1], z[kz[n]]
        lo, hi = f[kz[n] - 1], f[kz[n]]
        xl, xh = x[ix - 1], x[ix]
        f11, f21, f12, f22 = lo[ix - 1], lo[ix], hi[ix - 1], hi[ix]
        cl, ch, rl, rh = xt == xl, xt == xh, t == zl, t == zh
        D = (xh - xl) * (zh - zl)
        v = ((((xh - xt) * (zh - t)) / D * f11 + ((xt - xl) * (zh - t)) / D * f21)
             + ((xt - xl) * (t - zl)) / D * f22) + ((xh - xt) * (t - zl)) / D * f12
        a, b = (zh - t) / (zh - zl), (t - zl) / (zh - zl)
        c, d = (xh - xt) / (xh - xl), (xt - xl) / (xh - xl)
        on_row = np.where(rl, c * f11 + d * f21, c * f12 + d * f22)
        on_col = np.where(cl, a * f11 + b * f12, a * f21 + b * f22)
        v = np.where(rl | rh, on_row, v)
        v = np.where(cl | ch, on_col, v)
        v = np.where(cl & rl, f11, np.where(ch & rl, f21, np.where(ch & rh, f22, np.where(cl & rh, f12, v))))
        out[n] = v
    return out

U2 = bilinear(A['U'], A['X_U'], A['Z'], A['X_U2'], A['Z2'], A['U2'].shape)
W2 = bilinear(A['W'], A['X'], A['Z_W'], A['X2'], A['Z_W2'], A['W2'].shape)
for mine, theirs, name in ((U2, A['U2'], 'U2'), (W2, A['W2'], 'W2')):
    assert (mine.view(np.uint64) == theirs.view(np.uint64)).all(), name
D = (((U2[1:257, 1:1025] - U2[1:257, 0:1024]) + W2[1:257, 1:1025]) - W2[0:256, 1:1025]) / (1 / 256)
r = json.load(open('check.json'))['divergence']
d = r['fine_before_text']
assert d['max'] == np.abs(D).max(), (d, np.abs(D).max())
rms = np.sqrt(np.mean(D.astype(np.longdouble) ** 2))
assert abs(d['rms'] - rms) <= 1e-14 * rms, (d, rms)
assert r['coarse']['max'] < d['max'] < r['fine']['max'], r
)"},
                               std::nullopt);
  // A failed assert ends Python with a nonzero status, and its traceback on standard error becomes
  // the message.
  EXPECT_EQ(numpy.status, 0) << numpy.err;
  const Outcome table = check(dir.path(), {"1", "2", "3"});
  EXPECT_NE(table.out.find("fine before the text: max |D| "), std::string::npos) << table.out;
}

// Uses at() throughout, which throws on an absent key and so names it. is_number() also refuses
// null, the form in which NaN and infinity would appear.
TEST(Check, JsonHoldsEveryKey) {
  Scratch dir;
  copy_sample_state(dir.path());
  regrid(dir.path());
  const json r = check_json(dir.path());
  EXPECT_EQ(r["state"], "123");
  for (const char* field : {"TEMP", "ALPHA", "PRESS", "MU", "U", "W"}) {
    SCOPED_TRACE(field);
    const json& f = r.at("fields").at(field);
    for (const char* grid : {"coarse", "fine"}) {
      for (const char* key : {"min", "max", "mean"}) EXPECT_TRUE(f.at(grid).at(key).is_number());
      EXPECT_TRUE(f.at("seam").at(grid).is_number());
    }
    EXPECT_TRUE(f.at("mean_drift").is_number());
    EXPECT_TRUE(f.at("round_trip").is_number());
  }
  for (const char* grid : {"coarse", "fine"}) {
    EXPECT_TRUE(r.at("walls").at(grid).at("bottom").is_number());
    EXPECT_TRUE(r.at("walls").at(grid).at("top").is_number());
    EXPECT_TRUE(r.at("divergence").at(grid).at("max").is_number());
    EXPECT_TRUE(r.at("divergence").at(grid).at("rms").is_number());
  }
  EXPECT_EQ(r.at("identical"), true);
  for (const char* file : {"f123hr", "u123hr", "w123hr"}) {
    // The whole object is compared, so an identical file must carry these three keys and no
    // others, such as a line number.
    EXPECT_EQ(r.at("files").at(file),
              json({{"identical", true}, {"verdict", "identical"}, {"text", "identical to a fresh regrid"}}));
  }
  EXPECT_EQ(r.at("schema_version"), 1);
  EXPECT_EQ(r.at("status"), 0);
  EXPECT_EQ(r.at("diagnostic"), "");
}

// Fine files edited, cut short, missing or lengthened after the regrid.
TEST(Check, FineFilesThatAreNotTheRegridsOutput) {
  // The blocks share one folder and run in order: the first two put u123hr back when done, while
  // the files removed later stay away.
  Scratch dir;
  copy_sample_state(dir.path());
  regrid(dir.path());
  const auto before = dir.entries();
  {
    const Outcome o = check(dir.path(), {"1", "2", "3"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("identical: f123hr u123hr w123hr are exactly what regrid2x makes of f123 u123 w123"),
              std::string::npos)
        << o.out;
  }
  const std::string u = read_file(dir / "u123hr");
  {
    std::string edited = u;
    const std::size_t line17 = 16 * 36;
    // A 9 becomes 8 and anything else 9, so the byte changes whatever the regrid wrote, and the
    // line keeps its length.
    edited[line17 + 30] = edited[line17 + 30] == '9' ? '8' : '9';  // a digit of U on line 17
    write_file(dir / "u123hr", edited);
    const json r = check_json(dir.path(), 1);
    EXPECT_EQ(r["identical"], false);
    // The verdict is given file by file: the edit of u123hr leaves f123hr identical, though the
    // state as a whole is not.
    EXPECT_EQ(r["files"]["f123hr"]["identical"], true);
    EXPECT_EQ(r["files"]["u123hr"]["verdict"], "differs");
    EXPECT_EQ(r["files"]["u123hr"]["line"], 17);
    EXPECT_EQ(r["files"]["u123hr"]["expected"], u.substr(line17, 35));
    EXPECT_EQ(r["files"]["u123hr"]["found"], edited.substr(line17, 35));
    const Outcome table = check(dir.path(), {"1", "2", "3"});
    EXPECT_EQ(table.status, 1);
    EXPECT_NE(table.out.find("u123hr    differs from line 17"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("DIFFERENT: u123hr (differs from line 17) not what regrid2x makes of"), std::string::npos)
        << table.out;
    write_file(dir / "u123hr", u);
  }
  {
    write_file(dir / "u123hr", u + "extra line\n");
    const json r = check_json(dir.path(), 1);
    // The regrid writes 1025 faces times 256 rows, 262400 lines, so the added one is the next.
    EXPECT_EQ(r["files"]["u123hr"]["line"], 262401) << "one line more than the regrid writes";
    EXPECT_EQ(r["files"]["u123hr"]["expected"], "");
    EXPECT_EQ(r["files"]["u123hr"]["found"], "extra line");
    EXPECT_EQ(r["files"]["u123hr"]["verdict"], "longer");
    // Ten characters and the line feed.
    EXPECT_EQ(r["files"]["u123hr"]["extra_bytes"], 11);
    write_file(dir / "u123hr", u);
  }
  {
    fs::remove(dir / "w123hr");
    const Outcome o = check(dir.path(), {"1", "2", "3"});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.out.find("w123hr    missing (never created)\n") != std::string::npos) << o.out;
    EXPECT_FALSE(fs::exists(dir / "w123hr")) << "the check creates nothing";
  }
  {
    // w123hr is still missing from the block above, which alone gave 1; the missing coarse file
    // takes precedence and ends the check with 24.
    fs::remove(dir / "u123");
    const Outcome o = check(dir.path(), {"1", "2", "3"});
    EXPECT_EQ(o.status, 24);
    EXPECT_EQ(o.err, diagnostic(24, "end-of-file during read", 1, dir / "u123", "regrid2x-check"));
    EXPECT_FALSE(fs::exists(dir / "u123"));
  }
}

// The folder holds no state, so each case must be settled from the arguments alone, before a file
// is looked for.
TEST(Check, CommandLine) {
  Scratch dir;
  const struct {
    // out_has and err_has are parts to be found in standard output and standard error, not the
    // whole text.
    std::vector<std::string> args;
    int status;
    const char* out_has;
    const char* err_has;
  } cases[] = {
      {{"--help"},
       0,
       "Usage: regrid2x-check [--grid NXxNZ] [--json] [--png FILE] [--netcdf FILE]\n                      "
       "[--netcdf-format 3|4] N1 N2 "
       "N3",
       ""},
      {{"1", "2", "3", "--netcdf"}, 2, "", "requires an argument"},
      {{"--netcdf=", "1", "2", "3"}, 2, "", "option '--netcdf' needs a file name"},
      {{"--version"}, 0, "regrid2x-check (regrid2x) ", ""},
      {{}, 2, "", "missing digits"},
      {{"1", "2"}, 2, "", "missing digits"},
      {{"1", "2", "3", "4"}, 2, "", "too many operands"},
      {{"1", "12", "3"}, 2, "", "invalid digit '12'"},
      {{"1", "x", "3"}, 2, "", "invalid digit 'x'"},
      {{"--frobnicate", "1", "2", "3"}, 2, "", "unrecognized option '--frobnicate'"},
      {{"1", "2", "3", "--png"}, 2, "", "requires an argument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0]);
    const Outcome o = check(dir.path(), c.args);
    EXPECT_EQ(o.status, c.status);
    EXPECT_NE(o.out.find(c.out_has), std::string::npos) << o.out;
    EXPECT_NE(o.err.find(c.err_has), std::string::npos) << o.err;
    // Usage errors share the status 2 and must also point to the help, whatever the particular
    // complaint.
    if (c.status == 2) {
      EXPECT_NE(o.err.find("Try 'regrid2x-check --help' for more information."), std::string::npos);
    }
  }
  // Checked once after all the cases: neither the help nor a refused --png or --netcdf may leave a
  // file behind.
  EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
