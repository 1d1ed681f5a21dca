#include "fields/fields.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>
#include <mutex>
#include <new>

#include "base/fail.h"

namespace regrid2x {

namespace detail {

namespace {

constexpr std::size_t huge_page = std::size_t{1} << 21;

// n bytes mapped on their own and aligned to 2 MiB, so that the kernel may
// back them with huge pages, which spares hundreds of page faults; mapping
// and mapped are what to unmap.  The room mapped around them for the
// alignment is given back at once.  A fresh anonymous mapping reads as
// zeros.
char* huge_page_mapping(std::size_t n, void*& mapping, std::size_t& mapped) {
  const std::size_t length = (n + huge_page - 1) & ~(huge_page - 1);
  char* const room = static_cast<char*>(
      ::mmap(nullptr, length + huge_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (room == MAP_FAILED) fail(Error::NoMemory);
  const auto start = reinterpret_cast<std::uintptr_t>(room);
  const auto before = static_cast<std::size_t>(((start + huge_page - 1) & ~(huge_page - 1)) - start);
  char* const at = room + before;
  if (before > 0) (void)::munmap(room, before);
  (void)::munmap(at + length, huge_page - before);  // before < huge_page
  // Only advice: without huge pages the block works all the same.  A last
  // part smaller than a huge page keeps small pages: a huge one would add
  // to the memory used.
  (void)::madvise(at, n & ~(huge_page - 1), MADV_HUGEPAGE);
  mapping = at;
  mapped = length;
  return at;
}

// Blocks of 64 KiB up to a huge page share chunks of one huge page, which
// hold three coarse fields each: their pages then cost one fault, not one
// for every 4 KiB (some 800 faults of a few microseconds each in a run).
// A chunk is filled from the front, its space never reused, and it is
// unmapped with its last block.  The chunk being filled, and each chunk's
// count of blocks, are shared by every thread: under one lock.
constexpr std::size_t chunked_from = std::size_t{1} << 16;
std::mutex chunks_lock;
struct Chunk {
  std::size_t used;  // bytes handed out from the start of the chunk
  int blocks;        // blocks not yet given back
};
constexpr std::size_t chunk_header = 64;  // a Chunk, a cache line, before the first block
static_assert(sizeof(Chunk) <= chunk_header);
Chunk* filling = nullptr;

double* chunk_block(std::size_t bytes, Chunk*& chunk) {
  const std::lock_guard lock(chunks_lock);
  bytes = (bytes + 63) & ~std::size_t{63};
  if (filling == nullptr || huge_page - filling->used < bytes) {
    void* mapping;
    std::size_t mapped;  // one huge page
    filling = ::new (huge_page_mapping(huge_page, mapping, mapped)) Chunk{chunk_header, 0};
  }
  chunk = filling;
  char* const block = reinterpret_cast<char*>(chunk) + chunk->used;
  chunk->used += bytes;
  ++chunk->blocks;
  return reinterpret_cast<double*>(block);
}

}  // namespace

void FreeDoubles::operator()(double* p) const {
  switch (from) {
    case From::Heap:
      std::free(p);
      break;
    case From::Mapping:
      ::munmap(mapping, mapped);
      break;
    case From::Chunk: {
      auto* const chunk = static_cast<Chunk*>(mapping);
      const std::lock_guard lock(chunks_lock);
      if (--chunk->blocks > 0) break;
      if (filling == chunk) filling = nullptr;
      ::munmap(chunk, huge_page);
      break;
    }
  }
}

// A fine field fills a few megabytes: a mapping of its own, which also
// keeps the writers' column-wise reads within a few TLB entries.  Coarse
// fields share chunks; the coordinates come from the heap.
std::unique_ptr<double[], FreeDoubles> zeroed_block(std::size_t n) {
  if (n == 0) return nullptr;
  // Rounded up to whole huge pages, with one more for the alignment, the
  // length must not wrap around.
  if (n > (std::numeric_limits<std::size_t>::max() - 2 * huge_page) / sizeof(double)) fail(Error::NoMemory);
  const std::size_t bytes = n * sizeof(double);
  if (bytes > huge_page - chunk_header) {
    FreeDoubles own{FreeDoubles::From::Mapping};
    double* const p = reinterpret_cast<double*>(huge_page_mapping(bytes, own.mapping, own.mapped));
    return std::unique_ptr<double[], FreeDoubles>(p, own);
  }
  if (bytes >= chunked_from) {
    Chunk* chunk;
    double* const p = chunk_block(bytes, chunk);
    return std::unique_ptr<double[], FreeDoubles>(p, FreeDoubles{FreeDoubles::From::Chunk, chunk});
  }
  auto* p = static_cast<double*>(std::calloc(n, sizeof(double)));
  if (p == nullptr) fail(Error::NoMemory);
  return std::unique_ptr<double[], FreeDoubles>(p);
}

}  // namespace detail

void allocfields(Fields& a, GridCells coarse, bool fine) {
  const int cx = coarse.cells_x, cz = coarse.cells_z;
  // An extent of -2 or -1 makes an empty array.
  const int fx = fine ? 2 * cx : -2, fz = fine ? 2 * cz : -2;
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
