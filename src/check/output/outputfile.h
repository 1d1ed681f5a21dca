// The files that regrid2x-check writes (the picture, the NetCDF copy), never
// left half-written where that can be helped.
//
// A path that does not exist yet, or names a regular file with one link
// that is not a symbolic link, is written to a temporary ".NAME.XXXXXX" in
// the same folder, which is renamed into place only when complete, with
// the old file's mode (a new one: 0666 less the umask); a failure, or a
// signal that ends the program, removes the temporary, and an old file
// keeps its content.  Anything else (a symbolic link, a file with several
// links, a device, a FIFO) is written in place and never replaced by a
// rename, so that no link is cut and nothing is renamed over a device or
// through a link.  The kind is decided on what the open finds.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>

#include "check/output/outcome.h"

namespace regrid2x::check {

class OutputFile {
 public:
  // Opens path for writing; opened() tells why when it cannot be.  A FIFO
  // that nobody reads is a failure, not a wait.
  explicit OutputFile(const std::string& path);
  ~OutputFile();  // removes a temporary that was not finished
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Done once the file is open.
  const Outcome& opened() const { return opened_; }
  // n bytes more, after a successful open; once one write fails, every
  // later one fails alike.
  Outcome write(const void* bytes, std::size_t n);
  // Done unless a write failed.
  const Outcome& written() const { return written_; }
  // After the last byte: closes the file and moves a temporary into place
  // (or, when it fails, removes the temporary).
  Outcome finish();

 private:
  // Creates the temporary; returns 0 or the errno of the refusal.
  int open_temporary();
  void discard_temporary();

  std::string path_;
  std::string temporary_;           // while written through one
  std::optional<struct stat> old_;  // the file a temporary replaces
  int fd_ = -1;
  Outcome opened_;
  Outcome written_;  // the first failed write
};

// Writes n bytes to path as above.
Outcome write_output(const std::string& path, const void* bytes, std::size_t n);

// The last part of a path, as the folder lists it ("state.nc" of
// "out/state.nc").
std::string file_name_of(const std::string& path);

}  // namespace regrid2x::check
