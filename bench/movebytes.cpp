// The floor of a whole run: one process that only moves the bytes regrid2x
// moves, with the same rules and nothing computed.  It reads the three coarse
// files in 1 MiB reads, then writes the three fine files' sizes in 1 MiB
// writes, one file open at a time, replacing an existing file as regrid2x
// does: opened without truncation, cut right after its first block.
//   movebytes COARSE1 COARSE2 COARSE3 FINE1 FINE2 FINE3
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t chunk = std::size_t{1} << 20;

// The sizes of the fine files, in lines of 12-byte fields: 1024 columns by
// 256 levels of six fields (F), 1025 by 256 of three (U), 1024 by 257 of
// three (W).
constexpr std::size_t fine_sizes[3] = {18874368, 9446400, 9474048};

bool read_all(const char* name, char* buffer) {
  const int fd = ::open(name, O_RDONLY);
  if (fd < 0) return false;
  ssize_t n;
  while ((n = ::read(fd, buffer, chunk)) > 0) {
  }
  return ::close(fd) == 0 && n == 0;
}

bool write_replacing(const char* name, std::size_t size, const char* text) {
  const int fd = ::open(name, O_RDWR | O_CREAT, 0666);
  if (fd < 0) return false;
  struct stat st {};
  bool cut_pending = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
  std::size_t written = 0;
  while (written < size) {
    const std::size_t n = size - written < chunk ? size - written : chunk;
    if (::write(fd, text, n) != static_cast<ssize_t>(n)) return false;
    written += n;
    if (cut_pending) {
      if (::ftruncate(fd, static_cast<off_t>(written)) != 0) return false;
      cut_pending = false;
    }
  }
  return ::close(fd) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: movebytes COARSE1 COARSE2 COARSE3 FINE1 FINE2 FINE3\n");
    return 2;
  }
  // Aligned to a cache line, as the tool's own buffers are: the kernel's
  // copies into a destination off a 32-byte boundary are far slower on some
  // processors, and a floor must not be slowed by its own buffer.
  char* const buffer = static_cast<char*>(std::aligned_alloc(64, chunk));
  if (buffer == nullptr) return 1;
  std::memset(buffer, ' ', chunk);
  for (int n = 0; n < 3; ++n) {
    if (!read_all(argv[1 + n], buffer)) {
      std::perror(argv[1 + n]);
      return 1;
    }
  }
  std::memset(buffer, ' ', chunk);
  for (int n = 0; n < 3; ++n) {
    if (!write_replacing(argv[4 + n], fine_sizes[n], buffer)) {
      std::perror(argv[4 + n]);
      return 1;
    }
  }
  return 0;
}
