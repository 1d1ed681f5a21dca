#include "base/stdstreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/posix.h"

namespace regrid2x {

void open_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken, and every lower one is open by now.
    const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      (void)::dup2(null, fd);
      (void)close_once(null);
    }
  }
}

}  // namespace regrid2x
