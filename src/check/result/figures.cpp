#include "check/result/figures.h"

#include <cmath>
#include <limits>
#include <utility>

#include "rung/coarsen.h"

namespace regrid2x::check {
namespace {

using Points = HeldPoints;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The largest of the values seen, and NaN once a NaN is seen.
class Largest {
 public:
  void see(double v) {
    if (std::isnan(value_)) return;
    if (std::isnan(v) || v > value_) value_ = v;
  }
  double value() const { return value_; }

 private:
  double value_ = 0.0;
};

// A ratio of two figures that are 0 together for a perfect field.
double ratio(double num, double den) {
  if (num == 0.0 && den == 0.0) return 0.0;
  return num / den;
}

Extremes extremes(const FieldArray& f, const Points& p) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  bool any_nan = false;
  long double sum = 0.0L, weights = 0.0L;
  for (int k = p.k_first(); k <= p.k_last(); ++k) {
    const bool wall = p.staggering == Staggering::W && (k == 1 || k == p.cells_z + 1);
    for (int i = p.i_first(); i <= p.i_last(); ++i) {
      const double v = f(i, k);
      if (std::isnan(v)) any_nan = true;
      if (v < lo) lo = v;
      if (v > hi) hi = v;
      if (p.staggering == Staggering::U && i == p.cells_x + 1) continue;  // the copy of x = 0
      const long double w = wall ? 0.5L : 1.0L;
      sum += w * v;
      weights += w;
    }
  }
  if (any_nan) return {nan, nan, nan};
  return {lo, hi, static_cast<double>(sum / weights)};
}

// Figures that are ratios of differences take the differences of halves:
// exact for every normal value, and never beyond the range of a double
// where the difference of the values would be (1e308 beside -1e308).
double half(double v) { return v * 0.5; }

double seam(const FieldArray& f, const Points& p) {
  // Cell-centred fields and W: the last interior column beside the first.
  // U: the first and the last column, which stand for the same face.
  const int first = p.i_first(), last = p.i_last();
  Largest across, inside;
  for (int k = p.k_first(); k <= p.k_last(); ++k) {
    across.see(std::fabs(half(f(last, k)) - half(f(first, k))));
    for (int i = first; i < last; ++i) inside.see(std::fabs(half(f(i + 1, k)) - half(f(i, k))));
  }
  return ratio(across.value(), inside.value());
}

// The fine values averaged onto each coarse point, as regrid2x-coarsen
// averages them: the 2 x 2 fine cells of a coarse cell, or the two fine
// values on a coarse face.  Each value is divided before the sum, which is
// then the same as the sum divided wherever that sum is within the range of
// a double.
struct RoundTrip {
  FieldArray difference;  // averaged minus coarse
  double largest_half;    // the largest |averaged / 2 - coarse / 2|
};
RoundTrip round_trip(const FieldArray& coarse, const FieldArray& fine, const Points& p) {
  RoundTrip r{FieldArray(coarse.ni(), coarse.nk()), 0.0};
  Largest m;
  for (int k = p.k_first(); k <= p.k_last(); ++k) {
    for (int i = p.i_first(); i <= p.i_last(); ++i) {
      const double averaged = coarsened(fine, p.staggering, i, k);
      r.difference(i, k) = averaged - coarse(i, k);
      m.see(std::fabs(half(averaged) - half(coarse(i, k))));
    }
  }
  r.largest_half = m.value();
  return r;
}

FieldFigures field_figures(const FieldArray& coarse, const FieldArray& fine, const StateFile& file) {
  const GridCells grid = cells_of(coarse, file.staggering);
  const Points cp = file.points(grid), fp = file.points(grid.doubled());
  RoundTrip trip = round_trip(coarse, fine, cp);
  FieldFigures f{extremes(coarse, cp), extremes(fine, fp),        0, 0, seam(coarse, cp),
                 seam(fine, fp),       std::move(trip.difference)};
  const double half_range = half(f.coarse.max) - half(f.coarse.min);
  f.mean_drift = ratio(half(f.fine.mean) - half(f.coarse.mean), std::fmax(std::fabs(half(f.coarse.mean)), half_range));
  const double worst = trip.largest_half;
  f.round_trip = half_range == 0.0 && !std::isnan(worst) ? 0.0 : worst / half_range;
  return f;
}

Walls walls(const FieldArray& W, int nx, int nz) {
  Largest bottom, top;
  for (int i = 2; i <= nx + 1; ++i) {
    bottom.see(std::fabs(W(i, 1)));
    top.see(std::fabs(W(i, nz + 1)));
  }
  return {bottom.value(), top.value()};
}

// With keep_field, D at every cell is kept in the result's field.
Divergence divergence(const FieldArray& U, const FieldArray& W, int nx, int nz, bool keep_field = true) {
  const double h = 1.0 / nz;  // square cells: 4 / nx as well
  Largest worst;
  long double squares = 0.0L;
  FieldArray field(keep_field ? nx + 2 : 0, keep_field ? nz + 2 : 0);
  for (int k = 2; k <= nz + 1; ++k) {
    for (int i = 2; i <= nx + 1; ++i) {
      const double D = (U(i, k) - U(i - 1, k) + W(i, k) - W(i, k - 1)) / h;
      if (keep_field) field(i, k) = D;
      worst.see(std::fabs(D));
      squares += static_cast<long double>(D) * D;
    }
  }
  const long double cells = static_cast<long double>(nx) * nz;
  return {worst.value(), static_cast<double>(std::sqrt(squares / cells)), true, std::move(field)};
}

}  // namespace

Figures compute_figures(const Fields& coarse, const FineState& fine, const std::array<bool, 3>& fine_read_whole) {
  const GridCells grid = cells_of(coarse.TEMP, Staggering::Centre);
  const int cx = grid.cells_x, cz = grid.cells_z, fx = 2 * cx, fz = 2 * cz;
  const auto whole = [&](const StateFile& file) {
    return fine_read_whole[static_cast<std::size_t>(&file - state_files.data())];
  };
  Figures figures{};
  for (const StateField f : state_fields) {
    FieldFigures& g = figures.fields[static_cast<std::size_t>(f)];
    g = field_figures(coarse_field(coarse, f), fine[f], file_of(f));
    g.fine_read_whole = whole(file_of(f));
  }
  const bool w_whole = whole(file_of(StateField::W)), u_whole = whole(file_of(StateField::U));
  figures.walls_coarse = walls(coarse.W, cx, cz);
  figures.walls_fine = walls(fine[StateField::W], fx, fz);
  figures.walls_fine.read_whole = w_whole;
  figures.divergence_coarse = divergence(coarse.U, coarse.W, cx, cz);
  figures.divergence_fine = divergence(fine[StateField::U], fine[StateField::W], fx, fz);
  figures.divergence_fine.read_whole = u_whole && w_whole;
  figures.divergence_fine_before_text = divergence(coarse.U2, coarse.W2, fx, fz, false);
  return figures;
}

}  // namespace regrid2x::check
