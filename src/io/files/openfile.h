// Opening a file of the run: an existing file is opened, a missing one
// created empty (mode 0666 less the umask); reading and writing are asked
// for, and reading only when the system refuses writing.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "base/fail.h"

namespace regrid2x {

struct OpenFile {
  int fd = -1;
  bool read_only = false;  // the system refused writing
  std::string file;        // as diagnostics name it
};

// What the file is opened for.
//  Output: reading and writing, created when missing; a FIFO for writing
//    only, and only when something reads it ("open failure" otherwise).
//  Input: the same, except that an input that exists and is neither a
//    regular file nor a folder (a FIFO, a character device) is opened for
//    reading only: as a writer of its own FIFO the run would never see its
//    end.
//  Inspection: reading only, and nothing is created: a missing file ends
//    the run with "end-of-file during read" (24) as the empty file that
//    Input would create does; a folder with "open failure" (30).
enum class OpenFor { Output, Input, Inspection };

// A file opened for reading only, nothing created, without ending the
// run: error is 0, or the errno of the refusal (EISDIR for a folder).
struct OpenForReading {
  OpenFile file;
  struct stat status {};
  int error = 0;
};
OpenForReading open_for_reading(std::string_view name);

// The reader's error of a file that cannot be opened for reading, as
// regrid2x reports it: a missing file as the empty one it would create
// ("end-of-file during read"), a refusal ("permission to access file
// denied": EACCES, EPERM, EROFS), anything else an "open failure".
Error error_of_open(int err);

// Ends the run with "permission to access file denied" (9) or
// "open failure" (30), naming unit and the file.
OpenFile openfile(std::string_view name, int unit, OpenFor purpose = OpenFor::Output);

// Closes it; false if the system reports a failure.
bool closefile(OpenFile& f);

}  // namespace regrid2x
