// The guard of every output that is not itself a state's file (a NetCDF
// file, a picture, a campaign's list, log and summary, a job's answer):
// it never takes a state file's place, nor that of a file the command
// reads.
#pragma once

#include <string>
#include <vector>

#include "output/outcome.h"

namespace regrid2x {

// Done when path may be written.  Refused, with the reason, when path's last
// component is a state file's name (any digits, coarse or fine), when a
// symbolic link on the way from path leads to one, or when the file that
// path names (links followed) is, by device and inode, a state file of its
// folder or one of the files in read.  A missing path, or a link that leads
// to a missing name, is judged by the names alone.
Outcome off_the_states(const std::string& path, const std::vector<std::string>& read = {});

// Before anything is read or written: the Failure "cannot write the WHAT
// PATH: REASON" with status when off_the_states refuses path.  Nothing when
// path is empty (the output was not asked for).
void guard_output(const char* what, const std::string& path, const std::vector<std::string>& read, int status);

}  // namespace regrid2x
