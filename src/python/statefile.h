// Room python: the Python package's extension module, regrid2x's readers,
// regrid, writers, check and diff in the interpreter's process; on the
// tool's layers and every floor, and the rooms whose code it runs.
//
// A saved state's files read one at a time, by their paths, as the xarray
// backend asks for them: each file's values, or only its SHA-256.
#pragma once

#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fields/fields.h"
#include "fields/statefiles.h"
#include "report/failure.h"

namespace regrid2x::python {

// The Failure of a file that is not there (Python's FileNotFoundError), or
// of a folder that cannot be opened (its OSError).
Failure missing_file(const std::string& path, int error = ENOENT);

// The values of one field variable, z before x, as the export's file holds
// them: levels of `columns` values each.
struct VariableValues {
  std::string name;
  std::size_t levels = 0, columns = 0;
  std::vector<double> values;
};

// The values of a field variable at the held points p of values.
VariableValues held_values(std::string name, const FieldArray& values, const HeldPoints& p);

// What one read of a state file gives: each of its variables (TEMP, ALPHA,
// PRESS and MU of the F file; U; W and, coarse, W_EXTRA), and the SHA-256
// of the bytes they were read from.
struct FileValues {
  std::vector<VariableValues> variables;
  std::string sha256;  // when asked for
};

// A state's files' SHA-256, as they were read whole.
using FilePrints = std::array<std::string, 3>;

// The names of the variables that the state file n (F, U, W) of a grid
// gives, in the order read_state_file_values gives them.
std::vector<std::string> variables_of_file(std::size_t n, bool fine);

// Reads the state file n at path as regrid2x reads it (flush to zero, the
// same readers), on grid, the grid of the state's files, opened for reading
// only: nothing is created; with
// fingerprint, the SHA-256 of its bytes too.  A missing file throws a
// missing_file; any other failure regrid2x's own failure, as its readers
// throw it (a ReaderFault).
FileValues read_state_file_values(const std::string& path, std::size_t n, bool fine, bool fingerprint, GridCells grid);

// The SHA-256 of each file, read whole and nothing else, the
// three at once on threads of their own, begun when it is made: SHA-256 is
// one long chain of a file's bytes, and the three chains side by side take
// the time of the longest, while the caller does what else it has to do.
class PrintsUnderWay {
 public:
  PrintsUnderWay(const std::array<std::string, 3>& paths, bool fine);
  // Waits for the three; or throws the failure of the first file that
  // failed, as read_state_file_values throws it.  Once.  The wait is broken
  // off (Interrupted) at the host's asking, and the threads with it.
  FilePrints result();

 private:
  std::array<std::string, 3> paths_;
  bool fine_;
  FilePrints prints_;
  std::array<std::exception_ptr, 3> failed_;
  // The threads that have ended, and the flag that breaks them off when
  // the wait for them is broken off.
  std::mutex mutex_;
  std::condition_variable ended_;
  int running_ = 3;
  std::atomic<bool> broken_off_{false};
  std::array<std::jthread, 3> threads_;
};

}  // namespace regrid2x::python
