/*
 * Keeps the folder in which jobs leave their answers for the length of one run. The constructor
 * clears what an earlier run left and makes the folder afresh, and the destructor clears it again.
 * In between, answer looks up one job's file by its sequence number, the number that GNU parallel
 * puts for {#} in job_argument. The paths are relative, so the working directory must stay the
 * same throughout.
 */
#include "campaign/handedback.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "base/posix.h"
#include "campaign/files.h"
#include "campaign/statuses.h"
#include "report/failure.h"

namespace regrid2x::campaign {
namespace {

// An answer is a line of JSON; a file far larger is none.
constexpr off_t largest_answer = 64 << 20;

// The folder's answers removed, and the folder; false when it is something
// else than a folder of the campaign's (a link, a file).
bool removed() {
  struct stat st;
  if (::lstat(handed_back_folder, &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return false;
  const int fd = open_retrying(handed_back_folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  // closedir also closes the descriptor the listing was made from, so it gets a duplicate and fd
  // stays this function's own to close.
  const int listed = ::dup(fd);
  if (DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed)) {
    while (const dirent* e = ::readdir(dir)) {
      if (std::string_view(e->d_name).ends_with(".json")) (void)::unlinkat(fd, e->d_name, 0);
    }
    ::closedir(dir);
  } else if (listed >= 0) {
    (void)close_once(listed);
  }
  (void)close_once(fd);
  // Fails while anything but .json files is left inside, so other files are kept and the folder
  // counts as not removed.
  return ::rmdir(handed_back_folder) == 0;
}

}  // namespace

std::optional<json> answer_at(const std::string& path) {
  const int fd = open_retrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  struct stat st;
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= largest_answer;
  char buffer[65536];
  for (ssize_t n; regular && (n = read_retrying(fd, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  (void)close_once(fd);
  if (!regular) return std::nullopt;
  // With exceptions off, bad JSON gives a discarded value, which is no object either.
  json object = json::parse(bytes, nullptr, false);
  if (!object.is_object()) return std::nullopt;
  return object;
}

HandedBack::HandedBack() {
  // Cleared because removed() can fail without an error number, on a link or a file; the message
  // below tells the two cases apart by it.
  errno = 0;
  if (!removed() || ::mkdir(handed_back_folder, 0700) != 0) {
    throw failure(written_status, std::string("cannot make the folder ") + handed_back_folder +
                                      " for the jobs' answers: " +
                                      (errno != 0 ? std::strerror(errno) : "it is no folder of the campaign's"));
  }
}

HandedBack::~HandedBack() { (void)removed(); }

std::string HandedBack::job_argument() { return std::string(handed_back_folder) + "/{#}.json"; }

std::optional<json> HandedBack::answer(std::size_t seq) const {
  return answer_at(std::string(handed_back_folder) + "/" + std::to_string(seq) + ".json");
}

}  // namespace regrid2x::campaign
