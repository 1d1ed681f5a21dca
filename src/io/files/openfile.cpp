#include "io/files/openfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/fail.h"
#include "base/folder.h"
#include "base/posix.h"

namespace regrid2x {
namespace {

bool refused_writing(int err) { return err == EACCES || err == EROFS || err == EPERM; }

// In the current folder, or the thread's folder of names.
int open_here(const std::string& name, int flags) {
  return openat_retrying(names_folder(), name.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
}

bool is_special(const std::string& path) {
  struct stat st;
  return ::fstatat(names_folder(), path.c_str(), &st, 0) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

OpenFile open_for_inspection(const std::string& path, int unit) {
  OpenForReading r = open_for_reading(path);
  if (r.error != 0) fail(error_of_open(r.error), unit, r.file.file);
  return std::move(r.file);
}

// An output that is a FIFO: opened for reading and writing, the run would
// be a reader of its own FIFO, fill it and wait for ever when nobody else
// reads it.  Opened for writing only and without blocking, which fails
// when nothing reads it; a reader that goes away later makes a write fail.
// Without write permission, for reading only, so that the first write
// fails as for any file that may not be written.
OpenFile open_fifo_for_writing(const std::string& path, int unit, OpenFile f) {
  f.fd = open_here(path, O_WRONLY | O_NONBLOCK);
  if (f.fd < 0 && refused_writing(errno)) {
    f.fd = open_here(path, O_RDONLY | O_NONBLOCK);
    f.read_only = true;
    if (f.fd < 0) fail(Error::PermissionDenied, unit, f.file);
  }
  if (f.fd < 0) fail(Error::OpenFailure, unit, f.file);  // ENXIO: nothing reads it
  if (!make_blocking(f.fd)) fail(Error::OpenFailure, unit, f.file);
  return f;
}

bool is_fifo(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

// Whether the file that path names is a FIFO, told by an open that reads
// and writes nothing: a FIFO's reader waiting for the run sees no writer
// come and go, which it would take for the end of the data.
bool names_a_fifo(const std::string& path) {
  const int fd = open_here(path, O_PATH);
  if (fd < 0) return false;
  const bool fifo = is_fifo(fd);
  (void)close_once(fd);
  return fifo;
}

}  // namespace

Error error_of_open(int err) {
  if (err == ENOENT) return Error::EndOfFile;
  return refused_writing(err) ? Error::PermissionDenied : Error::OpenFailure;
}

OpenForReading open_for_reading(std::string_view name) {
  const std::string path(name);
  OpenForReading r;
  r.file.file = describe_file(name);
  r.file.read_only = true;
  r.file.fd = open_here(path, O_RDONLY);
  if (r.file.fd < 0) {
    r.error = errno;
    return r;
  }
  r.error = ::fstat(r.file.fd, &r.status) != 0 ? errno : S_ISDIR(r.status.st_mode) ? EISDIR : 0;
  if (r.error != 0) {
    (void)close_once(r.file.fd);
    r.file.fd = -1;
  }
  return r;
}

OpenFile openfile(std::string_view name, int unit, OpenFor purpose) {
  const std::string path(name);
  OpenFile f;
  f.file = describe_file(name);
  if (purpose == OpenFor::Inspection) return open_for_inspection(path, unit);
  if (purpose == OpenFor::Output && names_a_fifo(path)) return open_fifo_for_writing(path, unit, std::move(f));
  const bool reading_only = purpose == OpenFor::Input && is_special(path);
  f.fd = open_here(path, reading_only ? O_RDONLY : O_RDWR | O_CREAT);
  f.read_only = reading_only;
  if (f.fd >= 0) {
    if (purpose == OpenFor::Output && is_fifo(f.fd)) {  // put in place meanwhile
      (void)close_once(f.fd);
      return open_fifo_for_writing(path, unit, std::move(f));
    }
    return f;
  }
  int err = errno;
  if (refused_writing(err)) {
    f.fd = open_here(path, O_RDONLY);
    if (f.fd >= 0) {
      f.read_only = true;
      return f;
    }
    err = errno;
    // Missing and not creatable, or present and not even readable.
    if (err == ENOENT || refused_writing(err)) fail(Error::PermissionDenied, unit, f.file);
  }
  fail(Error::OpenFailure, unit, f.file);
}

bool closefile(OpenFile& f) {
  const int fd = f.fd;
  f.fd = -1;
  return close_once(fd);
}

}  // namespace regrid2x
