// Layer fields: the grid dimensions and the arrays of a run; uses base.
//
// The fixed grid dimensions and the twenty arrays of a run.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

#include "base/stateid.h"

namespace regrid2x {

// Cells of regrid2x's two grids; both cover 0 <= x <= 4 and 0 <= z <= 1.
// Every grid of the family (base/stateid.h) has its arrays as these have
// theirs.
inline constexpr int coarse_cells_x = GridCells::regrid2x_coarse().cells_x;
inline constexpr int coarse_cells_z = GridCells::regrid2x_coarse().cells_z;
inline constexpr int fine_cells_x = 2 * coarse_cells_x;
inline constexpr int fine_cells_z = 2 * coarse_cells_z;

namespace detail {
// Gives a block back the way zeroed_block obtained it.
struct FreeDoubles {
  enum class From { Heap, Mapping, Chunk };
  From from = From::Heap;
  void* mapping = nullptr;  // the block's own mapping, or the chunk it lies in
  std::size_t mapped = 0;   // the length of its own mapping
  void operator()(double* p) const;
};
// A block of n doubles, all +0.0; a block that cannot be obtained ends the
// run with "insufficient virtual memory".
std::unique_ptr<double[], FreeDoubles> zeroed_block(std::size_t n);
}  // namespace detail

// One-dimensional array of coordinates, 1-based.
class CoordArray {
 public:
  CoordArray() = default;
  explicit CoordArray(int n) : n_(n > 0 ? n : 0), data_(detail::zeroed_block(n_)) {}

  int size() const { return n_; }
  double& operator()(int i) { return data_[i - 1]; }
  double operator()(int i) const { return data_[i - 1]; }
  double* data() { return data_.get(); }
  const double* data() const { return data_.get(); }

 private:
  int n_ = 0;
  std::unique_ptr<double[], detail::FreeDoubles> data_;
};

// Two-dimensional field, 1-based (i, k), i along x varying fastest:
// element (i, k) sits at (i - 1) + (k - 1) * ni.
class FieldArray {
 public:
  FieldArray() = default;
  FieldArray(int ni, int nk)
      : ni_(ni > 0 ? ni : 0), nk_(nk > 0 ? nk : 0), data_(detail::zeroed_block(static_cast<std::size_t>(ni_) * nk_)) {}

  int ni() const { return ni_; }
  int nk() const { return nk_; }
  std::size_t size() const { return static_cast<std::size_t>(ni_) * nk_; }
  double& operator()(int i, int k) { return data_[(i - 1) + static_cast<std::size_t>(k - 1) * ni_]; }
  double operator()(int i, int k) const { return data_[(i - 1) + static_cast<std::size_t>(k - 1) * ni_]; }
  double* data() { return data_.get(); }
  const double* data() const { return data_.get(); }
  // Level k (the values at one z, i = 1 first) as a contiguous run of ni
  // values.
  double* level(int k) { return data_.get() + static_cast<std::size_t>(k - 1) * ni_; }
  const double* level(int k) const { return data_.get() + static_cast<std::size_t>(k - 1) * ni_; }

 private:
  int ni_ = 0;
  int nk_ = 0;
  std::unique_ptr<double[], detail::FreeDoubles> data_;
};

// Every array of a run, declared in the order in which allocfields creates
// them (members are assigned in this order).  Coarse fields carry one layer of
// boundary entries around what the coarse files hold.  The extents given
// are regrid2x's; on a grid of NX x NZ cells each is NX or NZ + 1 or + 2
// alike.
struct Fields {
  FieldArray W;       // coarse w-points, 514 x 129
  CoordArray Z_W;     // 129
  CoordArray X;       // 514
  CoordArray Z;       // 130
  FieldArray TEMP;    // coarse cell centres, 514 x 130
  FieldArray U;       // coarse u-points, 513 x 130
  FieldArray ALPHA;   // 514 x 130
  FieldArray PRESS;   // 514 x 130
  CoordArray X2;      // 1026
  CoordArray Z2;      // 258
  CoordArray X_U2;    // 1025
  CoordArray Z_W2;    // 257
  FieldArray W2;      // fine w-points, 1026 x 257
  FieldArray U2;      // fine u-points, 1025 x 258
  FieldArray TEMP2;   // fine cell centres, 1026 x 258
  FieldArray ALPHA2;  // 1026 x 258
  FieldArray PRESS2;  // 1026 x 258
  FieldArray MU;      // 514 x 130
  FieldArray MU2;     // 1026 x 258
  CoordArray X_U;     // 513
};

// Creates the twenty arrays at their extents for the coarse grid (regrid2x's
// 512 x 128 unless another member is given) and its double, every value
// +0.0, so that no step ever reads an undefined entry; without fine, the
// coarse ones alone (the fine ones empty), for a state that is not
// regridded.
void allocfields(Fields& a, GridCells coarse = GridCells::regrid2x_coarse(), bool fine = true);
// Releases them, in the order of allocation.
void freefields(Fields& a);

}  // namespace regrid2x
