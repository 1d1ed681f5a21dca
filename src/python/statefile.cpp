/*
 * Reads saved state files by path in two ways. One call parses a single file into arrays of its
 * grid and copies the held points out as flat vectors, optionally with a hash taken during the
 * same read. The other starts three threads that only hash the files' bytes, and its result is
 * collected later by a wait that can be interrupted. Both refuse an absent file before a reader
 * opens it.
 */
#include "python/statefile.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

#include "base/fail.h"
#include "base/interrupt.h"
#include "digest/fingerprint.h"
#include "digest/fingerprintaside.h"
#include "fields/statefiles.h"
#include "io/files/openfile.h"
#include "io/reader/filesource.h"
#include "io/reader/readfile.h"
#include "netcdf/schema.h"
#include "python/scopes.h"

namespace regrid2x::python {
namespace {

// A missing_file where nothing is at path: regrid2x would create the empty
// file and read its end.  (A file that cannot be looked at is left to the
// reader, which says why.)
void refuse_missing(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) throw missing_file(path);
}

}  // namespace

Failure missing_file(const std::string& path, int error) {
  Failure f = failure(output_status, path + ": " + std::strerror(error));
  // The number and path are also kept apart from the message, so a handler need not parse the
  // text.
  f.os_error = error;
  f.os_error_path = path;
  return f;
}

VariableValues held_values(std::string name, const FieldArray& values, const HeldPoints& p) {
  VariableValues v{std::move(name),
                   static_cast<std::size_t>(p.k_last() - p.k_first() + 1),
                   static_cast<std::size_t>(p.i_last() - p.i_first() + 1),
                   {}};
  v.values.reserve(v.levels * v.columns);
  for (int k = p.k_first(); k <= p.k_last(); ++k) {
    // Column indices start at 1 and the pointer at 0: with i_first 2 and i_last 5, the copy skips
    // one value and takes four.
    const double* level = values.level(k) + (p.i_first() - 1);
    v.values.insert(v.values.end(), level, level + v.columns);
  }
  return v;
}

std::vector<std::string> variables_of_file(std::size_t n, bool fine) {
  const StateFile& file = state_files[n];
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(file.nfields) + 1);
  for (int m = 0; m < file.nfields; ++m)
    names.push_back(field_variable(file.fields[static_cast<std::size_t>(m)], fine));
  // The extra name must stay last, since callers fetch it with names.back().
  if (!fine && file.coarse_extra_values > 0) names.emplace_back(w_extra_variable);
  return names;
}

FileValues read_state_file_values(const std::string& path, std::size_t n, bool fine, bool fingerprint, GridCells grid) {
  refuse_missing(path);
  const StateFile& file = state_files[n];
  const HeldPoints p = file.points(grid);
  // Arrays of the file's staggering on the grid, where the readers put each
  // held point.
  std::array<FieldArray, 4> arrays;
  // Indexed by StateField, whereas arrays is indexed by position in the file; entries of fields
  // this file does not hold stay null.
  StateArrays into{};
  for (int m = 0; m < file.nfields; ++m) {
    arrays[static_cast<std::size_t>(m)] = field_array({p.cells_x, p.cells_z}, file.staggering);
    into[static_cast<std::size_t>(file.fields[static_cast<std::size_t>(m)])] = &arrays[static_cast<std::size_t>(m)];
  }
  FieldArray w_extra;
  const bool extra = !fine && file.coarse_extra_values > 0;
  if (extra) w_extra = field_array({p.cells_x, p.cells_z}, file.staggering);
  std::optional<FingerprintAside> print;
  if (fingerprint) print.emplace();
  {
    const FlushToZero mode;
    read_state_file_at(path, file, fine, OpenFor::Inspection, into, print ? &*print : nullptr,
                       extra ? &w_extra : nullptr);
  }
  FileValues got;
  const std::vector<std::string> names = variables_of_file(n, fine);
  for (int m = 0; m < file.nfields; ++m) {
    got.variables.push_back(held_values(names[static_cast<std::size_t>(m)], arrays[static_cast<std::size_t>(m)], p));
    // Frees each array once copied, so that the file's values are not all held twice.
    arrays[static_cast<std::size_t>(m)] = FieldArray();
  }
  if (extra) got.variables.push_back(held_values(names.back(), w_extra, p));
  if (print) got.sha256 = print->hex();
  return got;
}

PrintsUnderWay::PrintsUnderWay(const std::array<std::string, 3>& paths, bool fine) : paths_(paths), fine_(fine) {
  for (std::size_t n = 0; n < paths_.size(); ++n) {
    threads_[n] = std::jthread([this, n] {
      try {
        const BreaksOffWhen broken_off(broken_off_);
        refuse_missing(paths_[n]);
        Fingerprint print;
        read_file_bytes(paths_[n], fine_ ? fine_unit : coarse_unit, print);
        prints_[n] = print.hex();
      } catch (...) {
        // An exception leaving a thread's function would terminate the process, so it is kept for
        // result() to rethrow.
        failed_[n] = std::current_exception();
      }
      // Reached after success and failure alike; otherwise result() would wait forever.
      const std::lock_guard<std::mutex> lock(mutex_);
      --running_;
      ended_.notify_all();
    });
  }
}

FilePrints PrintsUnderWay::result() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    while (running_ > 0) {
      // A timeout or spurious wake is harmless, as the loop tests running_ again; the limit sets
      // how often an interrupt is looked for.
      ended_.wait_for(lock, std::chrono::milliseconds(100));
      lock.unlock();
      try {
        break_off_if_asked();
      } catch (const Interrupted&) {
        broken_off_.store(true);
        // The mutex is not held here: each thread locks it before ending, so joining under it
        // would deadlock.
        for (std::jthread& t : threads_) {
          if (t.joinable()) t.join();
        }
        throw;
      }
      lock.lock();
    }
  }
  for (std::jthread& t : threads_) {
    if (t.joinable()) t.join();
  }
  // Goes by file order, not time: if the second and third files fail, the second's failure is
  // thrown even if the third's came first.
  for (const std::exception_ptr& f : failed_) {
    if (f) std::rethrow_exception(f);
  }
  return prints_;
}

}  // namespace regrid2x::python
