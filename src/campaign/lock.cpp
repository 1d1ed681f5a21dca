/*
 * Takes the folder's lock in the constructor and gives it up in the destructor, and makes the
 * random identity of a list. The lock is a POSIX record lock, which belongs to the process: it
 * ends with the process, a child made by fork does not inherit it, and closing any other
 * descriptor of the same file in this process would drop it.
 */
#include "campaign/lock.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/posix.h"
#include "campaign/files.h"
#include "campaign/statuses.h"
#include "report/failure.h"

namespace regrid2x::campaign {

CampaignLock::CampaignLock() {
  // Never through a link: the lock is the folder's own file.
  fd_ = open_retrying(lock_file, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (fd_ < 0) {
    throw failure(written_status, std::string("cannot open ") + lock_file +
                                      " in the folder the campaign is run from: " + std::strerror(errno));
  }
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (::fcntl(fd_, F_SETLK, &whole) == 0) {
    // The holder's number, for whoever looks.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Emptied only once the lock is held, so a campaign turned away leaves the holder's number in
    // place.
    if (::ftruncate(fd_, 0) == 0) (void)write_whole(fd_, pid.data(), pid.size());
    return;
  }
  // A constructor that throws gets no destructor call, so the descriptor is closed here; the error
  // is kept first, as the calls in between may change errno.
  const int error = errno;
  struct flock holder = whole;
  // The holder may have ended since F_SETLK failed; F_GETLK then answers F_UNLCK and the message
  // goes without a pid.
  const bool known = ::fcntl(fd_, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK;
  (void)close_once(fd_);
  fd_ = -1;
  // POSIX lets a lock held elsewhere be reported by either number.
  if (error != EAGAIN && error != EACCES) {
    throw failure(written_status, std::string("cannot lock ") + lock_file + ": " + std::strerror(error));
  }
  throw failure(busy_status, "another regrid2x-campaign" +
                                 (known ? " (pid " + std::to_string(holder.l_pid) + ")" : std::string()) +
                                 " runs in this folder: one campaign at a time in a folder; nothing was written");
}

CampaignLock::~CampaignLock() { (void)close_once(fd_); }

std::string new_list_id() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    // One call may give fewer bytes than asked for, or be interrupted by a signal, so the loop
    // goes on until all 16 are there.
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw failure(written_status, std::string("cannot make the list's identity: ") + std::strerror(errno));
    got += static_cast<std::size_t>(n);
  }
  static constexpr char hex[] = "0123456789abcdef";
  std::string id;
  for (const unsigned char b : bytes) {
    // The high half comes first: 0xa3 gives "a3".
    id += hex[b >> 4];
    id += hex[b & 15];
  }
  return id;
}

}  // namespace regrid2x::campaign
