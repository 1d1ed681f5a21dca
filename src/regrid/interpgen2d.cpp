#include "regrid/interpgen2d.h"

#include <emmintrin.h>  // SSE2 is part of every x86-64 processor

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <stdexcept>

#include "base/fail.h"

namespace regrid2x {
namespace {

// A target column's share of every node in it, the same in each row: the
// bracket [xl, xh] = [x(ix - 1), x(ix)] that the sweep reaches there, whether
// xt lies on either end, and the differences the weights are made of.
struct ColumnPlan {
  int ix;
  bool at_low, at_high;  // xt == xl, xt == xh
  double AC[2];          // xh - xt, xt - xl
  double CA[2];          // the same in the other order
  double DX;             // xh - xl
  double c, d;           // AC[0] / DX, AC[1] / DX: the weights along a source row
};

// The same for the current bracket [zl, zh] = [z(kz - 1), z(kz)] of a row.
struct RowPlan {
  bool at_low, at_high;  // zt == zl, zt == zh
  double B, E;           // zh - zt, zt - zl
  double DZ;             // zh - zl
  double a, b;           // B / DZ, E / DZ: the weights along a source column
};

RowPlan plan_row(double zt, double zl, double zh) {
  RowPlan r{};
  r.at_low = zt == zl;
  r.at_high = zt == zh;
  r.B = zh - zt;
  r.E = zt - zl;
  r.DZ = zh - zl;
  r.a = r.B / r.DZ;
  r.b = r.E / r.DZ;
  return r;
}

// The value at a node from the corner values f11 = f(xl, zl), f21 = f(xh,
// zl), f12 = f(xl, zh), f22 = f(xh, zh): the first rule that applies, each
// operation a separate IEEE operation in the order written, so the result is
// that of
//   D = (xh - xl) * (zh - zl), w11 = ((xh - xt) * (zh - zt)) / D, ...,
//   ((w11 * f11 + w21 * f21) + w22 * f22) + w12 * f12
// in the interior, and of (zh - zt) / (zh - zl) and the like on the lines.
// Comparisons with a NaN are false.  For N fields on the same grids at
// once: the weights depend on the grids alone, so they are computed once
// and applied to each field, which gives each the value it would get alone.
template <std::size_t N>
[[gnu::always_inline]] inline void node_values(const ColumnPlan& col, const RowPlan& row,
                                               const std::array<const double*, N>& low_rows,
                                               const std::array<const double*, N>& high_rows,
                                               const std::array<double*, N>& out, int i) {
  const int at = col.ix - 2;
  if (!(col.at_low || col.at_high || row.at_low || row.at_high)) [[likely]] {
    // Two weights per division, lane by lane the same operations.
    const __m128d D = _mm_set1_pd(col.DX * row.DZ);
    const __m128d w1 = _mm_div_pd(_mm_mul_pd(_mm_loadu_pd(col.AC), _mm_set1_pd(row.B)), D);  // w11, w21
    const __m128d w2 = _mm_div_pd(_mm_mul_pd(_mm_loadu_pd(col.CA), _mm_set1_pd(row.E)), D);  // w22, w12
    for (std::size_t n = 0; n < N; ++n) {
      const __m128d f_hi = _mm_loadu_pd(high_rows[n] + at);               // f12, f22
      const __m128d p1 = _mm_mul_pd(w1, _mm_loadu_pd(low_rows[n] + at));  // w11 f11, w21 f21
      const __m128d p2 = _mm_mul_pd(w2, _mm_shuffle_pd(f_hi, f_hi, 1));   // w22 f22, w12 f12
      double sum = _mm_cvtsd_f64(p1) + _mm_cvtsd_f64(_mm_unpackhi_pd(p1, p1));
      sum = sum + _mm_cvtsd_f64(p2);
      out[n][i] = sum + _mm_cvtsd_f64(_mm_unpackhi_pd(p2, p2));
    }
    return;
  }
  for (std::size_t n = 0; n < N; ++n) {
    const double f11 = low_rows[n][at], f21 = low_rows[n][at + 1];
    const double f12 = high_rows[n][at], f22 = high_rows[n][at + 1];
    double v;
    if (col.at_low && row.at_low) {
      v = f11;
    } else if (col.at_high && row.at_low) {
      v = f21;
    } else if (col.at_high && row.at_high) {
      v = f22;
    } else if (col.at_low && row.at_high) {
      v = f12;
    } else if (col.at_low || col.at_high) {
      v = col.at_low ? row.a * f11 + row.b * f12 : row.a * f21 + row.b * f22;
    } else {
      v = row.at_low ? col.c * f11 + col.d * f21 : col.c * f12 + col.d * f22;
    }
    out[n][i] = v;
  }
}

// interpgen2d for N fields that share their source and target grids, in
// one sweep, over the target rows of rows alone.
template <std::size_t N>
void sweep(const std::array<FieldArray*, N>& results, const std::array<const FieldArray*, N>& fs, const CoordArray& x,
           const CoordArray& z, const CoordArray& x2, const CoordArray& z2, TargetRows rows) {
  const int nx = fs[0]->ni(), nz = fs[0]->nk(), n2x = x2.size(), n2z = z2.size();
  for (std::size_t n = 0; n < N; ++n) {
    if (fs[n]->ni() != nx || fs[n]->nk() != nz) {
      throw std::invalid_argument("interpgen2d: fields on the same grids must have the same shape");
    }
  }
  if (nx < 2 || nz < 2 || x.size() < nx || z.size() < nz) {
    throw std::invalid_argument("interpgen2d: the source needs at least 2 x 2 nodes");
  }
  for (const FieldArray* result : results) {
    if (result->ni() != n2x || result->nk() != n2z) {
      throw std::invalid_argument("interpgen2d: the result must be shaped by the targets");
    }
  }
  // The x bracket starts again at ix = 2 in every row and moves with x2
  // alone, as does the end of the row, so the sweep along x is the same in
  // every row: planned once.
  std::unique_ptr<ColumnPlan[]> columns(new (std::nothrow) ColumnPlan[n2x > 0 ? n2x : 1]);
  if (!columns) fail(Error::NoMemory);
  int reach = 0;  // nodes of each row the sweep reaches
  for (int ix = 2; reach < n2x; ++reach) {
    const double xt = x2(reach + 1);
    if (xt > x(nx) || xt < x(1)) break;
    if (xt > x(ix)) ++ix;
    const double xl = x(ix - 1), xh = x(ix);
    ColumnPlan& c = columns[reach];
    c.ix = ix;
    c.at_low = xt == xl;
    c.at_high = xt == xh;
    c.AC[0] = c.CA[1] = xh - xt;
    c.AC[1] = c.CA[0] = xt - xl;
    c.DX = xh - xl;
    c.c = c.AC[0] / c.DX;
    c.d = c.AC[1] / c.DX;
  }
  const auto rows_at = [&](int kk) {
    std::array<const double*, N> r;
    for (std::size_t n = 0; n < N; ++n) r[n] = fs[n]->level(kk);
    return r;
  };
  // Each element is written once, in storage order: by the sweep where it
  // reaches, with +0.0 where it does not.  The z bracket is carried from row
  // to row and tested at every node.  Rows before the first asked are
  // passed over, the bracket moved through them as the sweep moves it, so
  // that a part of the rows starts where the whole sweep stands there.
  const int k_last = std::min(rows.last, n2z);
  int kz = 2;
  int k = 1;
  bool ended = false;  // before the first row asked
  for (; k < rows.first && !ended; ++k) {
    const double zt = z2(k);
    ended = zt > z(nz);
    for (int i = 0; i < reach && zt > z(kz) && !ended; ++i) ++kz;
  }
  for (; k <= k_last && !ended; ++k) {
    const double zt = z2(k);
    if (zt > z(nz)) break;
    std::array<double*, N> out;
    for (std::size_t n = 0; n < N; ++n) out[n] = results[n]->level(k);
    int i = 0;
    // Once zt <= z(kz) the test at each further node fails alike: the rest
    // of the row keeps its bracket.
    for (; i < reach && zt > z(kz); ++i) {
      ++kz;
      node_values<N>(columns[i], plan_row(zt, z(kz - 1), z(kz)), rows_at(kz - 1), rows_at(kz), out, i);
    }
    const RowPlan row = plan_row(zt, z(kz - 1), z(kz));
    const std::array<const double*, N> low_rows = rows_at(kz - 1), high_rows = rows_at(kz);
    for (; i < reach; ++i) node_values<N>(columns[i], row, low_rows, high_rows, out, i);
    for (double* o : out) std::fill(o + reach, o + n2x, 0.0);
  }
  // Where the sweep ended: zeros for the rest of the rows asked.
  const int zero_from = ended ? rows.first : k;
  if (zero_from <= k_last) {
    for (FieldArray* result : results) std::fill(result->level(zero_from), result->level(k_last) + n2x, 0.0);
  }
}

}  // namespace

FieldArray interpgen2d(const FieldArray& f, const CoordArray& x, const CoordArray& z, const CoordArray& x2,
                       const CoordArray& z2) {
  FieldArray result(x2.size(), z2.size());
  interpgen2d(result, f, x, z, x2, z2);
  return result;
}

void interpgen2d(FieldArray& result, const FieldArray& f, const CoordArray& x, const CoordArray& z,
                 const CoordArray& x2, const CoordArray& z2) {
  sweep<1>({&result}, {&f}, x, z, x2, z2, {1, z2.size()});
}

void interpgen2d(FieldArray& result, const FieldArray& f, const CoordArray& x, const CoordArray& z,
                 const CoordArray& x2, const CoordArray& z2, TargetRows rows) {
  sweep<1>({&result}, {&f}, x, z, x2, z2, rows);
}

void interpgen2d(const std::array<FieldArray*, 4>& results, const std::array<const FieldArray*, 4>& fs,
                 const CoordArray& x, const CoordArray& z, const CoordArray& x2, const CoordArray& z2) {
  sweep<4>(results, fs, x, z, x2, z2, {1, z2.size()});
}

void interpgen2d(const std::array<FieldArray*, 4>& results, const std::array<const FieldArray*, 4>& fs,
                 const CoordArray& x, const CoordArray& z, const CoordArray& x2, const CoordArray& z2,
                 TargetRows rows) {
  sweep<4>(results, fs, x, z, x2, z2, rows);
}

}  // namespace regrid2x
