// Layer output: the companions' careful output writer, on base and io.
//
// The files that the companions write (the check's picture and NetCDF copy,
// the diff's picture, restart's state), never left half-written where that
// can be helped.
//
// A path that does not exist yet, or names a regular file with one link,
// is written to a temporary ".NAME.XXXXXX" in the folder of that file,
// synced to disk, and renamed into place only when complete, with the old
// file's mode, owner and group where the system allows (a new one: 0666 less
// the umask); the temporary is made, renamed and removed relative to a
// descriptor of its folder, and nothing is renamed when the folder was moved
// meanwhile.  A failure, or a signal that ends the program, removes the
// temporary, and an old file keeps its content.  A symbolic link is followed
// by the open (so the kernel's protection of links in shared folders
// applies): the temporary goes beside the file it leads to, and the link
// stays.  Written in place instead, as `cat > FILE` writes: a file with
// several links, a device, a FIFO, a link in a sticky folder that is not
// the user's own, and an existing file where no temporary can be made (no
// permission, no space or inode) or the rename is refused (a sticky folder,
// a file mounted over the name).
//
// A file of a set that must be put in place whole (a state's three) is
// never written in place: its kind is decided when it is opened, a name
// that a rename cannot replace (a directory, a FIFO, a device, a file
// mounted over its name, another user's file in another user's sticky
// folder) or a folder that takes no temporary is refused then; an old file
// is exchanged with the new one, so that take_back can undo the rename; a file with other links is
// replaced by the rename (its other names keep the old content); and a
// dangling symbolic link gets its file only when it is put in place.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>

#include "output/outcome.h"

namespace regrid2x {

// Whether a file may be written in place where a rename cannot keep what
// the user has, or must always go through its temporary; and whether it may
// replace a file at all, or only take a name that is free until it is put
// in place.
enum class Placement { InPlaceWhereNeeded, AlwaysRenamed, NewName };

class OutputFile {
 public:
  // Opens path for writing; opened() tells why when it cannot be.  A FIFO
  // that nobody reads is a failure, not a wait.
  explicit OutputFile(const std::string& path, Placement placement = Placement::InPlaceWhereNeeded);
  ~OutputFile();  // removes a temporary that was not finished
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Done once the file is open.
  const Outcome& opened() const { return opened_; }
  // n bytes more, after a successful open; once one write fails, every
  // later one fails alike.
  Outcome write(const void* bytes, std::size_t length);
  // Done unless a write failed.
  const Outcome& written() const { return written_; }
  // The descriptor written to, after a successful open: the temporary, or
  // the file in place.  For a library that writes the file by a path of its
  // own (/proc/self/fd/N) rather than through write.
  int descriptor() const { return fd_; }
  // After the last byte: closes the file and moves a temporary into place
  // (or, when it fails, removes the temporary); the two steps below.
  Outcome finish();
  // The file complete: a temporary synced and closed, or the file in place
  // closed.  A failure removes the temporary.
  Outcome complete();
  // After complete: the temporary renamed into place.  A new name is never
  // renamed over a file that appeared meanwhile: name_taken() tells so.
  Outcome put_in_place();
  // The failure of the open (NewName) or of put_in_place was a name that
  // another took meanwhile.
  bool name_taken() const { return name_taken_; }
  // After put_in_place: the name as it was before, if it still holds the
  // file this one placed there (by device and inode): a new name removed,
  // an old file that AlwaysRenamed replaced put back (it was exchanged
  // with the temporary, and is removed with it unless taken back); false
  // when it cannot be, and then old_kept_as() may name the temporary that
  // still holds the old file.
  bool take_back();
  const std::string& old_kept_as() const { return old_kept_as_; }

 private:
  // Creates the temporary beside name in folder; returns 0 or the errno of
  // the refusal.
  int open_temporary(const std::string& folder, const std::string& name);
  // Opens an existing file the open found, fd, as its kind says.
  void open_existing(int fd, bool through_link);
  // The temporary renamed to the name: to a free name that no file may take
  // meanwhile, exchanged with an old file that must be put in place whole
  // (and may be taken back), or over it.  0, or the errno of the refusal.
  int rename_into_place();
  // After a refused rename: the temporary's bytes into the old file.
  Outcome write_in_place_after_all();
  void discard_temporary();
  // A symbolic link that leads nowhere: the file is made where it leads.
  void open_where_link_leads();

  std::string path_;
  Placement placement_;
  int fd_ = -1;                     // what is written
  int target_ = -1;                 // the old file, while a temporary is written
  std::optional<struct stat> old_;  // the file a temporary replaces
  // A temporary: its name in the folder that dir_ holds open, folder_ names
  // and dir_at_ identifies, beside the name name_.
  int dir_ = -1;
  struct stat dir_at_ {};
  std::string folder_, name_, temporary_;
  int ending_slot_ = -1;             // the temporary's, for the ending signals
  std::optional<struct stat> made_;  // the temporary, once complete
  bool placed_ = false;
  bool exchanged_ = false;  // placed, and the temporary's name holds the old file
  std::string old_kept_as_;
  bool name_taken_ = false;
  Outcome opened_;
  Outcome written_;  // the first failed write
};

// Writes n bytes to path as above.
Outcome write_output(const std::string& path, const void* bytes, std::size_t length);

// The last part of a path, as the folder lists it ("state.nc" of
// "out/state.nc").
std::string file_name_of(const std::string& path);

}  // namespace regrid2x
