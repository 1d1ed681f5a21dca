// The guard that keeps outputs off the files of a state.
#pragma once

#include <initializer_list>
#include <string>

#include "base/namefield.h"

namespace regrid2x {

// The first of names that is, following symbolic links, the same file as
// path (a symbolic or hard link, or the name itself), by device and inode;
// nullptr when path does not exist or is none of them.
const NameField* same_file_among(const std::string& path, std::initializer_list<const NameField*> names);

// Before the first fine file is opened: a fine name that exists and is,
// following symbolic links, the same file as one of the coarse files (a
// symbolic or hard link) would have that input overwritten.  Ends the run
// with "open failure" (30) on unit 10 naming the fine file, and a second
// line naming the coarse file, before any fine file is written.  Names that
// do not exist, or are other files, pass.
void refuse_inputs_as_outputs(const NameField& INIT_F, const NameField& INIT_U,
                              const NameField& INIT_W, const NameField& DNAME,
                              const NameField& UNAME, const NameField& WNAME);

}  // namespace regrid2x
