#include "io/writer/finefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "base/fail.h"
#include "base/posix.h"

namespace regrid2x {

FineFile::FineFile(std::string_view name) : file_(openfile(name, fine_unit)) {
  struct stat st {};
  if (::fstat(file_.fd, &st) == 0) cut_pending_ = S_ISREG(st.st_mode) && st.st_size > 0;
  buffer_ = io_buffer(block);
  if (!buffer_) fail(Error::NoMemory);
  next_ = buffer_.get();
  limit_ = next_ + block;
}

void FineFile::write_failed(int err) const {
  // A file opened for reading only refuses the first write.
  if (file_.read_only && err == EBADF) fail(Error::ReadOnlyFile, fine_unit, file_.file);
  // The system took only part of the first block (a full disk, a size
  // limit): old bytes must not follow the new ones.  If even the cut fails
  // there is nothing better to do than to report the write.  A file that
  // took nothing keeps its old content: no new text stands in it.
  if (cut_pending_ && written_ > 0) (void)::ftruncate(file_.fd, static_cast<off_t>(written_));
  fail(Error::WriteError, fine_unit, file_.file);
}

void FineFile::flush() {
  const WholeWrite w = write_whole(file_.fd, buffer_.get(), static_cast<std::size_t>(next_ - buffer_.get()));
  written_ += w.written;
  if (w.error != 0) write_failed(w.error);
  next_ = buffer_.get();
  // The old content of the file is cut once the first lines stand in it,
  // so a file that cannot be written keeps its content.
  if (cut_pending_ && written_ > 0) {
    if (::ftruncate(file_.fd, static_cast<off_t>(written_)) != 0) write_failed(errno);
    cut_pending_ = false;
  }
}

void FineFile::close() {
  flush();
  if (!closefile(file_)) fail(Error::WriteError, fine_unit, file_.file);
}

}  // namespace regrid2x
