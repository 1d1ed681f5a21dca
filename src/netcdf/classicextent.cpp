#include "netcdf/classicextent.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "base/posix.h"

namespace regrid2x {
namespace {

// The header's lists and their tags (big-endian 32-bit words).
constexpr std::uint32_t tag_dimension = 0x0A, tag_variable = 0x0B, tag_attribute = 0x0C;
// A record count still being written: all ones, in 32 or 64 bits.
constexpr std::uint64_t streaming = 0xFFFFFFFF, streaming_wide = ~std::uint64_t{0};

// The external size of a value of each type (1 byte ... 8 ubyte ... 11 uint64).
std::uint64_t type_size(std::uint32_t type) {
  switch (type) {
    case 1:  // byte
    case 2:  // char
    case 7:  // ubyte
      return 1;
    case 3:  // short
    case 8:  // ushort
      return 2;
    case 4:  // int
    case 5:  // float
    case 9:  // uint
      return 4;
    case 6:   // double
    case 10:  // int64
    case 11:  // uint64
      return 8;
    default:
      return 0;
  }
}

// The header, read through a window of the file that moves with the parser:
// a header that declares huge attributes is skipped over, never read, and
// one that runs past the file's end is no whole header.
class Header {
 public:
  struct Incomplete {};
  Header(int fd, int version) : fd_(fd), wide_counts_(version == 5), wide_offsets_(version != 1) {}

  std::uint32_t word() { return static_cast<std::uint32_t>(be(4)); }
  // NON_NEG: 64 bits in the 64-bit data format, 32 otherwise.
  std::uint64_t count() { return be(wide_counts_ ? 8 : 4); }
  std::uint64_t offset() { return be(wide_offsets_ ? 8 : 4); }
  void skip_name() { skip(padded(count())); }
  void skip(std::uint64_t n) {
    if (n > (std::uint64_t{1} << 62) - at_) throw Incomplete{};
    at_ += n;
  }
  static std::uint64_t padded(std::uint64_t n) {
    if (n > (std::uint64_t{1} << 62)) throw Incomplete{};
    return (n + 3) / 4 * 4;
  }

 private:
  std::uint64_t be(int bytes) {
    const auto n = static_cast<std::size_t>(bytes);
    if (at_ < window_at_ || at_ + n > window_at_ + window_.size()) {
      window_.resize(window_size);
      const ssize_t got = pread_retrying(fd_, window_.data(), window_.size(), static_cast<off_t>(at_));
      window_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
      window_at_ = at_;
      if (window_.size() < n) throw Incomplete{};
    }
    std::uint64_t v = 0;
    for (std::size_t b = 0; b < n; ++b) v = (v << 8) | static_cast<unsigned char>(window_[at_ - window_at_ + b]);
    at_ += n;
    return v;
  }

  static constexpr std::size_t window_size = std::size_t{1} << 16;
  int fd_;
  bool wide_counts_, wide_offsets_;
  std::vector<char> window_;
  std::uint64_t window_at_ = 0;  // the file offset of window_[0]
  std::uint64_t at_ = 0;
};

// a x b and a + b, or Incomplete where a hostile header would overflow them.
std::uint64_t times(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r;
  if (__builtin_mul_overflow(a, b, &r)) throw Header::Incomplete{};
  return r;
}
std::uint64_t plus(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r;
  if (__builtin_add_overflow(a, b, &r)) throw Header::Incomplete{};
  return r;
}

void skip_attributes(Header& h) {
  const std::uint32_t tag = h.word();
  const std::uint64_t n = h.count();
  if (tag != tag_attribute && !(tag == 0 && n == 0)) throw Header::Incomplete{};
  for (std::uint64_t a = 0; a < n; ++a) {
    h.skip_name();
    const std::uint64_t size = type_size(h.word());
    if (size == 0) throw Header::Incomplete{};
    h.skip(Header::padded(times(h.count(), size)));
  }
}

}  // namespace

std::optional<std::uint64_t> classic_extent(int fd) {
  char magic[4];
  if (pread_retrying(fd, magic, sizeof magic, 0) != static_cast<ssize_t>(sizeof magic)) return std::nullopt;
  if (magic[0] != 'C' || magic[1] != 'D' || magic[2] != 'F' || (magic[3] != 1 && magic[3] != 2 && magic[3] != 5)) {
    return std::nullopt;
  }
  Header h(fd, magic[3]);
  try {
    h.skip(4);
    const std::uint64_t records = h.count();
    if (records == (magic[3] == 5 ? streaming_wide : streaming)) return std::nullopt;
    // The dimensions: a length of 0 is the record dimension's.
    std::vector<std::uint64_t> lengths;
    std::uint32_t tag = h.word();
    std::uint64_t n = h.count();
    if (tag != tag_dimension && !(tag == 0 && n == 0)) return std::nullopt;
    for (std::uint64_t d = 0; d < n; ++d) {  // each at least 8 bytes of the file
      h.skip_name();
      lengths.push_back(h.count());
    }
    skip_attributes(h);  // the global ones
    // Each variable's data: a block at its offset, or one slab in each record.
    struct Data {
      bool record;
      std::uint64_t begin, size;
    };
    std::vector<Data> data;
    tag = h.word();
    n = h.count();
    if (tag != tag_variable && !(tag == 0 && n == 0)) return std::nullopt;
    for (std::uint64_t v = 0; v < n; ++v) {
      h.skip_name();
      const std::uint64_t rank = h.count();
      bool record = false;
      std::uint64_t values = 1;
      for (std::uint64_t r = 0; r < rank; ++r) {
        const std::uint64_t id = h.count();
        if (id >= lengths.size()) return std::nullopt;
        if (lengths[id] == 0 && r == 0) {
          record = true;
        } else {
          values = times(values, lengths[id]);
        }
      }
      skip_attributes(h);
      const std::uint64_t size = type_size(h.word());
      if (size == 0) return std::nullopt;
      (void)h.count();  // vsize, which may be clamped for a large variable: the size is computed instead
      data.push_back({record, h.offset(), times(values, size)});
    }
    // One record holds every record variable's slab, each padded to 4 bytes
    // unless it is the only one.
    std::uint64_t record_size = 0, record_variables = 0;
    for (const Data& d : data) {
      if (d.record) {
        record_size = plus(record_size, Header::padded(d.size));
        ++record_variables;
      }
    }
    if (record_variables == 1) {
      for (const Data& d : data) {
        if (d.record) record_size = d.size;
      }
    }
    std::uint64_t end = 0;
    for (const Data& d : data) {
      if (!d.record) {
        end = std::max(end, plus(d.begin, d.size));
      } else if (records > 0) {
        end = std::max(end, plus(plus(d.begin, times(records - 1, record_size)), d.size));
      }
    }
    return end;
  } catch (const Header::Incomplete&) {
    return std::nullopt;
  }
}

}  // namespace regrid2x
