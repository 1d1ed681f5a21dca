// A tool of the project run to its end in a folder, as a shell would run
// it there, with what it writes on one of its streams kept.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace regrid2x {

// The program's path on the PATH (the first executable file of that name),
// or empty when there is none; an entry that is relative (bin, ., or an
// empty one) is taken from the current folder, as a shell takes it, and the
// path returned is absolute, so that the program found is the one run from
// any other folder.
std::string find_on_path(const std::string& name);

// The same, and whether the PATH entry it was found through was relative:
// a program found so is the current folder's, not the user's own.
struct FoundOnPath {
  std::string path;
  bool through_relative_entry = false;
};
FoundOnPath found_on_path(const std::string& name);

// Whether path, or the file it leads to, lies in folder or below it.
bool lies_in(const std::string& path, const std::string& folder);

enum class Kept { Output, Errors };

// How a run ended: its status as a shell gives it (its exit status, or
// 128 + N when signal N ended it; 127 when it could not be started, with
// why in kept), and the bytes of the stream kept.
struct Ran {
  int status = 0;
  int signal = 0;  // the signal that ended it, or 0
  bool started = true;
  std::string kept;
};

// Runs the program at path with args (argv[0] its name) in folder, input
// on its standard input; keeps its standard output (its errors go to ours)
// or its standard errors (its output goes to /dev/null).
Ran run_in_folder(const std::string& path, const std::vector<std::string>& args, const std::string& folder,
                  const std::string& input, Kept kept);

// Starts the program at path with args (argv[0] its name) in the current
// folder, its standard input read from the file input and its output and
// errors written to the file output (made, or emptied; appended to with
// append); does not wait.  The child's pid, or -1 with the error in error.
pid_t start_with_files(const std::string& path, const std::vector<std::string>& args, const std::string& input,
                       const std::string& output, int& error, bool append = false);

}  // namespace regrid2x
