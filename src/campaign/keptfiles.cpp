/*
 * Reads and writes the campaign's own files by name in the working directory, and turns what goes
 * wrong into a failure that names the file: folder_status for reading, written_status for writing.
 * A write first passes the guard against state files, then goes through write_output, and hands
 * back the time the file has afterwards, the same time that read_kept can give.
 */
#include "campaign/keptfiles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/posix.h"
#include "campaign/statuses.h"
#include "output/outputfile.h"
#include "output/stateguard.h"
#include "report/failure.h"

namespace regrid2x::campaign {

std::string read_kept(const char* name, struct timespec* modified) {
  const auto unreadable = [name](int error) {
    return failure(folder_status, std::string("cannot read ") + name +
                                      " in the folder the campaign is run from: " + std::strerror(error));
  };
  // O_NONBLOCK keeps the open from waiting on a FIFO of this name; the regular-file test below
  // then refuses it.
  const int fd = open_retrying(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) throw unreadable(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    // Kept before the close, which may change errno.
    const int error = errno;
    (void)close_once(fd);
    throw unreadable(error);
  }
  if (!S_ISREG(st.st_mode)) {
    (void)close_once(fd);
    throw failure(folder_status, std::string("cannot read ") + name + ": it is no regular file");
  }
  if (modified != nullptr) *modified = st.st_mtim;
  std::string bytes;
  char buffer[65536];
  ssize_t n;
  while ((n = read_retrying(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
  // Means something only when n is negative, the one case that uses it.
  const int error = errno;
  (void)close_once(fd);
  if (n < 0) throw unreadable(error);
  return bytes;
}

void guard_kept(const char* name) {
  if (const Outcome off = off_the_states(name); !off.done()) {
    throw failure(written_status, std::string("cannot write ") + name + ": " + off.reason());
  }
}

struct timespec write_kept(const char* name, const std::string& bytes) {
  guard_kept(name);
  if (const Outcome written = write_output(name, bytes.data(), bytes.size()); !written.done()) {
    throw failure(written_status, std::string("cannot write ") + name + ": " + written.reason());
  }
  struct stat st;
  if (::stat(name, &st) != 0)
    throw failure(written_status, std::string("cannot find ") + name + " once written: " + std::strerror(errno));
  return st.st_mtim;
}

}  // namespace regrid2x::campaign
