#include "fields/fields.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>

#include "base/fail.h"

namespace regrid2x {

namespace detail {

namespace {
constexpr std::size_t huge_page = std::size_t{1} << 21;
}

void FreeDoubles::operator()(double* p) const {
  if (mapping != nullptr) {
    ::munmap(mapping, mapped);
  } else {
    std::free(p);
  }
}

// A fine field fills a few megabytes: mapped on its own and aligned to 2
// MiB, so that the kernel may back it with huge pages, which spares it
// hundreds of page faults and keeps the writers' column-wise reads within a
// few TLB entries.  A fresh anonymous mapping reads as zeros.
std::unique_ptr<double[], FreeDoubles> zeroed_block(std::size_t n) {
  if (n == 0) return nullptr;
  if (n > (std::numeric_limits<std::size_t>::max() - huge_page) / sizeof(double)) fail(Error::NoMemory);
  const std::size_t bytes = n * sizeof(double);
  if (bytes >= huge_page) {
    const std::size_t length = bytes + huge_page;
    void* const mapping = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) fail(Error::NoMemory);
    const auto at = (reinterpret_cast<std::uintptr_t>(mapping) + huge_page - 1) & ~(huge_page - 1);
    // Only advice: without huge pages the block works all the same.
    (void)::madvise(reinterpret_cast<void*>(at), bytes & ~(huge_page - 1), MADV_HUGEPAGE);
    return std::unique_ptr<double[], FreeDoubles>(reinterpret_cast<double*>(at), FreeDoubles{mapping, length});
  }
  auto* p = static_cast<double*>(std::calloc(n, sizeof(double)));
  if (p == nullptr) fail(Error::NoMemory);
  return std::unique_ptr<double[], FreeDoubles>(p);
}

}  // namespace detail

void allocfields(Fields& a) {
  constexpr int cx = coarse_cells_x, cz = coarse_cells_z;
  constexpr int fx = fine_cells_x, fz = fine_cells_z;
  a.W = FieldArray(cx + 2, cz + 1);
  a.Z_W = CoordArray(cz + 1);
  a.X = CoordArray(cx + 2);
  a.Z = CoordArray(cz + 2);
  a.TEMP = FieldArray(cx + 2, cz + 2);
  a.U = FieldArray(cx + 1, cz + 2);
  a.ALPHA = FieldArray(cx + 2, cz + 2);
  a.PRESS = FieldArray(cx + 2, cz + 2);
  a.X2 = CoordArray(fx + 2);
  a.Z2 = CoordArray(fz + 2);
  a.X_U2 = CoordArray(fx + 1);
  a.Z_W2 = CoordArray(fz + 1);
  a.W2 = FieldArray(fx + 2, fz + 1);
  a.U2 = FieldArray(fx + 1, fz + 2);
  a.TEMP2 = FieldArray(fx + 2, fz + 2);
  a.ALPHA2 = FieldArray(fx + 2, fz + 2);
  a.PRESS2 = FieldArray(fx + 2, fz + 2);
  a.MU = FieldArray(cx + 2, cz + 2);
  a.MU2 = FieldArray(fx + 2, fz + 2);
  a.X_U = CoordArray(cx + 1);
}

void freefields(Fields& a) {
  a.W = {};
  a.Z_W = {};
  a.X = {};
  a.Z = {};
  a.TEMP = {};
  a.U = {};
  a.ALPHA = {};
  a.PRESS = {};
  a.X2 = {};
  a.Z2 = {};
  a.X_U2 = {};
  a.Z_W2 = {};
  a.W2 = {};
  a.U2 = {};
  a.TEMP2 = {};
  a.ALPHA2 = {};
  a.PRESS2 = {};
  a.MU = {};
  a.MU2 = {};
  a.X_U = {};
}

}  // namespace regrid2x
