// The guard that keeps the fine files off the files of a state and off each
// other.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "base/namefield.h"

namespace regrid2x {

// The first of names that is, following symbolic links, the same file as
// path (a symbolic or hard link, or the name itself), by device and inode;
// nullptr when path does not exist or is none of them.
const NameField* same_file_among(const std::string& path, std::initializer_list<const NameField*> names);

// The names a write to name passes through: name, and each symbolic link's
// target after it (a relative one taken from the link's folder), as far as
// the chain goes (40 links, the system's own bound).
std::vector<std::string> chain_of_links(const std::string& name);

// Where a chain of symbolic links from name (or name itself) ends at a
// missing name: the path at which an open that creates would create the
// file.  None when the chain ends at a file that exists, loops, or cannot
// be read.
std::optional<std::string> where_links_end(const std::string& name);

// Whether opening a and b for writing would write one regular file: a link
// between them, or a link that leads to where the other is to be created.
// Two names for a FIFO or a device do not count.
bool writes_one_file(const std::string& a, const std::string& b);

// Before the first fine file is opened: a fine name that exists and is,
// following symbolic links, the same file as one of the coarse files (a
// symbolic or hard link) would have that input overwritten.  Ends the run
// with "open failure" (30) on unit 10 naming the fine file, and a second
// line naming the coarse file, before any fine file is written.  Names that
// do not exist, or are other files, pass.
void refuse_inputs_as_outputs(const NameField& INIT_F, const NameField& INIT_U, const NameField& INIT_W,
                              const NameField& DNAME, const NameField& UNAME, const NameField& WNAME);

// Before the first fine file is opened: a fine name that will write the
// same file as an earlier one (a link between them, or a link that leads to
// where the other is to be created) would have the earlier text overwritten
// by its own.  Ends the run as above, the second line naming the earlier
// fine file.  Only regular files, and names still to be created, count: two
// names for /dev/null or for one FIFO lose nothing that a file would keep.
void refuse_one_file_for_two_fine_names(const NameField& DNAME, const NameField& UNAME, const NameField& WNAME);

}  // namespace regrid2x
