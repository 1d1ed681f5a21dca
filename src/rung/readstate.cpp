#include "rung/readstate.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "base/fail.h"
#include "base/fpmode.h"
#include "fields/statefiles.h"
#include "grid/makegrids.h"
#include "io/reader/freeform.h"
#include "io/reader/records.h"

namespace regrid2x {
namespace {

// One file open for its records, closed however its reading ends.
class OpenState {
 public:
  OpenState(const std::string& path, bool fine_names, OpenFor purpose, ByteTap* tap)
      : unit_(fine_names ? fine_unit : coarse_unit),
        opened_(openfile(path, unit_, purpose)),
        source_(opened_, unit_, tap),
        in_(source_, unit_, opened_.file) {
    if (fine_names) in_.take_fine_writers_largest_text();
  }
  ~OpenState() { (void)closefile(opened_); }  // nothing was written to it
  OpenState(const OpenState&) = delete;
  OpenState& operator=(const OpenState&) = delete;

  FreeFormReader& in() { return in_; }
  void read_to_end() { source_.read_to_end(); }

 private:
  int unit_;
  OpenFile opened_;
  FileSource source_;
  FreeFormReader in_;
};

// The values of a record of the file: x, z, its fields, and a coarse W
// record's value after W.
std::size_t record_values(const StateFile& file, bool fine_names) {
  return 2 + static_cast<std::size_t>(file.nfields) +
         (fine_names ? 0 : static_cast<std::size_t>(file.coarse_extra_values));
}

// The records of file into the coarse arrays of a (and w_extra), the first
// one already in first when given; its first and last records held to the
// grid's coordinates where the grid taken says so.
void read_records_of(FreeFormReader& in, const std::string& path, const StateFile& file, bool fine_names,
                     const GridTaken& taken, Fields& a, FieldArray* w_extra, const double* first) {
  const std::size_t n = record_values(file, fine_names);
  const bool has_extra = !fine_names && file.coarse_extra_values > 0;
  std::uint32_t unused_extra = 0;
  if (has_extra && w_extra == nullptr) unused_extra = unused_value(2 + file.nfields);
  const std::uint32_t unused = x_and_z | unused_extra;
  FieldArray* arrays[4] = {};
  for (int m = 0; m < file.nfields; ++m) arrays[m] = &coarse_field(a, file.fields[static_cast<std::size_t>(m)]);
  FieldArray* const kept = has_extra ? w_extra : nullptr;
  const CoordArray& x = x_coordinates(a, file.staggering, false);
  const CoordArray& z = z_coordinates(a, file.staggering, false);
  const HeldPoints p = file.points(taken.grid);

  std::array<double, max_record_values> values{};
  const std::span<double> held(values.data(), n);
  const auto hold_to_grid = [&](const char* which, int i, int k) {
    if (taken.held_to_coordinates && !holds_point(taken.grid, held[0], held[1], x(i), z(k))) {
      throw coordinates_refused(path, taken, which, held[0], held[1], x(i), z(k));
    }
  };
  for (int i = p.i_first(); i <= p.i_last(); ++i) {
    for (int k = p.k_first(); k <= p.k_last(); ++k) {
      const bool is_first = i == p.i_first() && k == p.k_first();
      const bool is_last = i == p.i_last() && k == p.k_last();
      if (is_first && first != nullptr) {
        std::copy(first, first + n, values.begin());
      } else {
        in.readrecord(held, (is_first || is_last) && taken.held_to_coordinates ? unused_extra : unused);
      }
      if (is_first) hold_to_grid("first", i, k);
      if (is_last) hold_to_grid("last", i, k);
      for (int m = 0; m < file.nfields; ++m) (*arrays[m])(i, k) = held[2 + static_cast<std::size_t>(m)];
      if (kept != nullptr) (*kept)(i, k) = held[2 + static_cast<std::size_t>(file.nfields)];
    }
  }
}

}  // namespace

namespace {

// Whether every path names a regular file (links followed): files that a
// reader on each of three threads may open at once, since none of them
// waits for a writer as a FIFO would.
bool regular_files(const std::array<std::string, 3>& paths) {
  for (const std::string& p : paths) {
    struct stat st;
    if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  }
  return true;
}

}  // namespace

GridTaken read_state_files(const std::array<std::string, 3>& paths, const StateReading& how, Fields& a) {
  const bool fine_names = how.fine_names;
  FieldArray* const w_extra = how.w_extra;
  // The F file's first record names the grid, before any array is made.
  OpenState f_file(paths[0], fine_names, how.purpose, how.taps[0]);
  std::array<double, max_record_values> first{};
  f_file.in().readrecord(std::span<double>(first.data(), record_values(state_files[0], fine_names)));
  const GridTaken taken = take_grid(how.asked, fine_names, first[0], first[1]);
  if (how.refuse != nullptr) how.refuse(taken);
  allocfields(a, taken.grid, how.fine_arrays);
  makegrids(a.X, a.Z, a.X_U, a.Z_W, a.X2, a.Z2, a.X_U2, a.Z_W2);
  if (w_extra != nullptr) *w_extra = field_array(taken.grid, Staggering::W);

  const auto read_file = [&](std::size_t f) {
    if (f == 0) {
      read_records_of(f_file.in(), paths[0], state_files[0], fine_names, taken, a, w_extra, first.data());
      if (how.taps[0] != nullptr) f_file.read_to_end();
      return;
    }
    OpenState open(paths[f], fine_names, how.purpose, how.taps[f]);
    read_records_of(open.in(), paths[f], state_files[f], fine_names, taken, a, w_extra, nullptr);
    if (how.taps[f] != nullptr) open.read_to_end();
  };
  if (how.threads <= 1 || !regular_files(paths)) {
    for (std::size_t f = 0; f < state_files.size(); ++f) read_file(f);
    return taken;
  }
  // The U and W files on threads of their own beside the F file, each in
  // regrid2x's mode and under the caller's name; the failure of the first
  // file in order is the one a reading in turn would meet.
  std::array<std::exception_ptr, 3> failed;
  const char* const program = program_name();
  {
    std::vector<std::jthread> others;
    for (std::size_t f = 1; f < state_files.size(); ++f) {
      const auto read_here = [&, f] {
        try {
          const FlushToZero mode;
          const ProgramNamed named(program);
          read_file(f);
        } catch (...) {
          failed[f] = std::current_exception();
        }
      };
      try {
        others.emplace_back(read_here);
      } catch (const std::system_error&) {
        read_here();  // no thread to be had: read here, in turn
      }
    }
    try {
      read_file(0);
    } catch (...) {
      failed[0] = std::current_exception();
    }
  }
  for (const std::exception_ptr& e : failed) {
    if (e) std::rethrow_exception(e);
  }
  return taken;
}

GridTaken grid_of_state(const std::string& f_path, bool fine_names, const std::optional<GridCells>& asked,
                        bool hold_asked) {
  const GridTaken own = take_grid(asked, fine_names, 0, 0);
  if (asked && !hold_asked) return own;
  struct stat st;
  if (::stat(f_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return own;
  std::array<double, max_record_values> first{};
  try {
    OpenState f_file(f_path, fine_names, OpenFor::Inspection, nullptr);
    f_file.in().readrecord(std::span<double>(first.data(), record_values(state_files[0], fine_names)));
  } catch (const Failure&) {
    return own;  // the tool the state is handed to, or its reader, says why
  }
  const GridTaken taken = take_grid(asked, fine_names, first[0], first[1]);
  const std::array<double, 2> want = end_point(taken.grid, Staggering::Centre, false);
  if (taken.held_to_coordinates && !holds_point(taken.grid, first[0], first[1], want[0], want[1])) {
    throw coordinates_refused(f_path, taken, "first", first[0], first[1], want[0], want[1]);
  }
  return taken;
}

}  // namespace regrid2x
