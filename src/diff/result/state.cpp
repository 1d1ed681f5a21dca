#include "diff/result/state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "base/fail.h"
#include "base/posix.h"
#include "base/stateid.h"
#include "digest/fingerprint.h"
#include "io/files/openfile.h"
#include "io/reader/filesource.h"
#include "io/reader/freeform.h"
#include "io/reader/records.h"
#include "netcdf/schema.h"
#include "report/failure.h"
#include "rung/gridrule.h"

namespace regrid2x::diff {
namespace {

// What follows the last record's line of a file: counted, and summed up
// by a 64-bit FNV-1a digest so that A's and B's can be told apart, never
// kept (a file may hold gigabytes after its records, a FIFO may never end).
class AfterRecords {
 public:
  void take(const char* bytes, std::size_t n) {
    for (std::size_t j = 0; j < n; ++j) {
      digest_ = (digest_ ^ static_cast<unsigned char>(bytes[j])) * 0x100000001b3;  // the FNV prime
    }
    count_ += n;
  }
  std::size_t count() const { return count_; }
  std::uint64_t digest() const { return digest_; }

 private:
  std::size_t count_ = 0;
  std::uint64_t digest_ = 0xcbf29ce484222325;  // the FNV offset basis
};

// A tap that learns where the records' lines end once the reader has read
// the last record: the reader's bytes after that line are the first of
// what follows them, and every later byte belongs there too.
class RecordsTap : public ByteTap {
 public:
  // Before the first byte: how long the file is (a regular file's size).
  virtual void expect(std::size_t /*bytes*/) {}
  virtual void records_end(std::string_view unread_after_line) = 0;
  const AfterRecords& after() const { return after_; }

 protected:
  AfterRecords after_;
  bool past_records_ = false;
};

// Room for A's text, kept from file to file: a block mapped on its own, so
// that its pages come as huge ones where the kernel gives them (a 12 MB
// text in 4 KiB pages costs some 3000 page faults), room for a whole file
// from the start rather than room that doubles as it fills.
class TextRoom {
 public:
  std::string_view text() const { return {bytes(), size_}; }
  void clear() { size_ = 0; }
  void cut_to(std::size_t n) {
    assert(n <= size_);
    size_ = n;
  }
  void reserve(std::size_t n) {
    if (n <= capacity()) return;
    FieldArray more(1, static_cast<int>((n + sizeof(double) - 1) / sizeof(double)));
    if (size_ > 0) std::memcpy(more.data(), block_.data(), size_);
    block_ = std::move(more);
  }
  void append(const char* p, std::size_t n) {
    if (size_ + n > capacity()) reserve(std::max({2 * capacity(), size_ + n, std::size_t{1} << 20}));
    std::memcpy(bytes() + size_, p, n);
    size_ += n;
  }

 private:
  std::size_t capacity() const { return block_.size() * sizeof(double); }
  char* bytes() { return reinterpret_cast<char*>(block_.data()); }
  const char* bytes() const { return reinterpret_cast<const char*>(block_.data()); }
  FieldArray block_;
  std::size_t size_ = 0;
};

// A's bytes: the records' lines kept, for B's to be compared with.
class KeptText final : public RecordsTap {
 public:
  explicit KeptText(TextRoom& room) : room_(room) {}
  // Room for the whole file at once, up to a bound far above any state's
  // text.
  void expect(std::size_t bytes) override { room_.reserve(std::min(bytes, std::size_t{64} << 20)); }
  void take(const char* bytes, std::size_t n) override {
    if (past_records_) {
      after_.take(bytes, n);
    } else {
      room_.append(bytes, n);
    }
  }
  void records_end(std::string_view unread) override {
    const std::string_view text = room_.text();
    assert(unread.size() <= text.size());
    after_.take(unread.data(), unread.size());  // still the reader's copy: the room is cut below
    room_.cut_to(text.size() - unread.size());
    past_records_ = true;
  }

 private:
  TextRoom& room_;
};

// A coarse file's bytes: only what follows the last record's line.  Its
// free-form text may spell a value in many ways; the values themselves
// are compared.
class AfterOnly final : public RecordsTap {
 public:
  void take(const char* bytes, std::size_t n) override {
    if (past_records_) after_.take(bytes, n);
  }
  void records_end(std::string_view unread) override {
    after_.take(unread.data(), unread.size());
    past_records_ = true;
  }
};

// B's bytes against A's records' lines as they are read.  The first byte
// that differs gives the line of the first difference.  For fine files laid
// out as regrid2x writes them (lines of `line` bytes, one value in every
// 12), it also counts the values whose text differs, column by column; a
// line feed that moves, or records' lines of another length, mark the file
// as laid out otherwise.
class TextComparer final : public RecordsTap {
 public:
  TextComparer(std::string_view a, std::optional<std::size_t> line, std::size_t columns)
      : a_(a), line_(line), differing_(columns, 0) {}
  void take(const char* bytes, std::size_t n) override {
    if (past_records_) {
      after_.take(bytes, n);
      return;
    }
    if (first_difference_ && !line_) {  // nothing more to learn before the records end
      offset_ += n;
      return;
    }
    const std::size_t compared = offset_ < a_.size() ? std::min(n, a_.size() - offset_) : 0;
    if (compared > 0 && std::memcmp(a_.data() + offset_, bytes, compared) != 0) {
      for (std::size_t j = 0; j < compared; ++j) {
        const std::size_t at = offset_ + j;
        if (a_[at] == bytes[j]) continue;
        if (!first_difference_) first_difference_ = at;
        if (!line_) break;
        if (a_[at] == '\n' || bytes[j] == '\n') alike_ = false;
        const std::size_t slot = at / 12;  // lines hold whole slots
        if (slot != last_slot_) {
          last_slot_ = slot;
          ++differing_[(at % *line_) / 12];
        }
      }
    }
    offset_ += n;
  }
  void records_end(std::string_view unread) override {
    assert(unread.size() <= offset_);
    after_.take(unread.data(), unread.size());
    records_length_ = offset_ - unread.size();
    past_records_ = true;
  }
  // After the last byte: the first line of the records' lines that differs.
  std::optional<std::size_t> differs_from_line() const {
    std::optional<std::size_t> at;
    if (first_difference_ && *first_difference_ < std::min(a_.size(), records_length_)) at = first_difference_;
    if (!at && records_length_ != a_.size()) at = std::min(a_.size(), records_length_);
    if (!at) return std::nullopt;
    return 1 + static_cast<std::size_t>(std::count(a_.begin(), a_.begin() + static_cast<std::ptrdiff_t>(*at), '\n'));
  }
  // The texts of each column that differ, for a fine file laid out alike.
  std::optional<std::vector<std::size_t>> differing() const {
    if (!line_ || !alike_ || records_length_ != a_.size()) return std::nullopt;
    return differing_;
  }

 private:
  std::string_view a_;
  std::optional<std::size_t> line_;
  std::vector<std::size_t> differing_;
  std::size_t offset_ = 0;
  std::size_t records_length_ = 0;
  std::optional<std::size_t> first_difference_;
  std::size_t last_slot_ = static_cast<std::size_t>(-1);
  bool alike_ = true;
};

// A file that cannot be opened: its line, and the status regrid2x's
// readers give (a missing file as the empty one they would create).
[[noreturn]] void cannot_open(const std::string& path, int err) {
  throw failure(static_cast<int>(error_of_open(err)), "cannot read " + path + ": " + std::strerror(err));
}

// Each byte shown to two taps: the records' tap and a fingerprint.
class BothTaps final : public ByteTap {
 public:
  BothTaps(ByteTap& first, ByteTap& second) : first_(first), second_(second) {}
  void take(const char* bytes, std::size_t n) override {
    first_.take(bytes, n);
    second_.take(bytes, n);
  }

 private:
  ByteTap& first_;
  ByteTap& second_;
};

// The file's columns on the grid taken, or for the F file of a state (with
// take) on the grid the grid rule takes from its first record, into taken;
// its bytes shown to tap, and with sha256 its digest taken into it.  The
// first and last records are held to the grid's coordinates where the
// grid taken says so.
FileColumns read_file_columns(const std::string& path, const StateFile& file, bool fine, GridTaken& taken, bool take,
                              const std::optional<GridCells>& asked, RecordsTap& tap, std::string* sha256) {
  FileColumns c;
  c.path = path;
  c.file = &file;
  c.columns =
      2 + static_cast<std::size_t>(file.nfields) + (fine ? 0 : static_cast<std::size_t>(file.coarse_extra_values));
  const int unit = fine ? fine_unit : coarse_unit;
  OpenForReading opened = open_for_reading(path);
  if (opened.error != 0) cannot_open(path, opened.error);
  OpenFile& f = opened.file;
  if (S_ISREG(opened.status.st_mode)) tap.expect(static_cast<std::size_t>(opened.status.st_size));
  std::optional<Fingerprint> print;
  if (sha256 != nullptr) print.emplace();
  BothTaps both(tap, print ? static_cast<ByteTap&>(*print) : tap);
  FileSource source(f, unit, print ? static_cast<ByteTap*>(&both) : &tap);
  FreeFormReader in(source, unit, f.file);
  if (fine) in.take_fine_writers_largest_text();
  // The holding places start at zero and keep their value under a null or
  // a slash, from record to record.
  std::array<double, max_record_values> values{};
  const std::span<double> held(values.data(), c.columns);
  const auto hold_to_grid = [&](bool last) {
    const std::array<double, 2> want = end_point(taken.grid, file.staggering, last);
    if (taken.held_to_coordinates && !holds_point(taken.grid, held[0], held[1], want[0], want[1])) {
      throw coordinates_refused(path, taken, last ? "last" : "first", held[0], held[1], want[0], want[1]);
    }
  };
  in.readrecord(held, 0);
  if (take) taken = take_grid(asked, fine, held[0], held[1]);
  c.points = file.points(taken.grid);
  hold_to_grid(false);
  c.values = FieldArray(static_cast<int>(c.columns), static_cast<int>(c.count()));
  for (std::size_t point = 0; point < c.count(); ++point) {
    if (point > 0) in.readrecord(held, 0);
    std::memcpy(c.values.data() + point * c.columns, held.data(), c.columns * sizeof(double));
  }
  hold_to_grid(true);
  tap.records_end(in.unread_after_line());
  source.read_to_end();
  (void)closefile(f);
  if (print) *sha256 = print->hex();
  return c;
}

}  // namespace

std::string column_name(const FileColumns& f, std::size_t column) {
  if (column == 0) return "x";
  if (column == 1) return "z";
  const std::size_t m = column - 2;
  if (m < static_cast<std::size_t>(f.file->nfields)) return name_of(f.file->fields[m]);
  return w_extra_variable;
}

bool state_paths(const std::string& f_path, std::array<std::string, 3>& paths, bool& fine, std::string& why) {
  const std::size_t slash = f_path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : f_path.substr(0, slash + 1);
  const std::optional<StateFileName> named = read_state_file_name(std::string_view(f_path).substr(folder.size()));
  if (!named || named->letter != 'f') {
    why = "'" + f_path +
          "' is no F file of a state: f, three characters each a digit 1-9 or a blank (trailing blanks dropped), "
          "then hr for a fine one (f123, 'f1 3', f123hr)";
    return false;
  }
  fine = named->state.fine();
  const std::array<std::string, 3> names = named->state.file_names();
  for (std::size_t n = 0; n < names.size(); ++n) paths[n] = folder + names[n];
  return true;
}

std::array<std::string, 3> other_grid_paths(const std::array<std::string, 3>& paths, bool fine) {
  std::array<std::string, 3> other;
  for (std::size_t n = 0; n < paths.size(); ++n) {
    const std::size_t at = paths[n].rfind('/') + 1;  // npos + 1 is 0: no folder
    const std::optional<StateFileName> named = read_state_file_name(std::string_view(paths[n]).substr(at));
    other[n] = named
                   ? paths[n].substr(0, at) + named->state.on(fine ? Grid::Coarse : Grid::Fine).file_name(named->letter)
                   : paths[n];
  }
  return other;
}

bool read_diff_states(const std::vector<DiffInput>& inputs, std::vector<DiffState>& states, TextsDiffering& texts,
                      TextComparisons& files, StateDigests* sha256) {
  const std::size_t count = inputs.size();
  states.clear();
  states.resize(count);
  if (sha256 != nullptr) sha256->assign(3 * count, std::string());
  const auto digest = [&](std::size_t state, std::size_t n) {
    return sha256 == nullptr ? nullptr : &(*sha256)[3 * state + n];
  };
  const auto read = [&](std::size_t state, std::size_t n, RecordsTap& tap) {
    const DiffInput& in = inputs[state];
    DiffState& s = states[state];
    s.fine = in.fine;
    s.files[n] =
        read_file_columns(in.paths[n], state_files[n], in.fine, s.taken, n == 0, in.asked, tap, digest(state, n));
  };
  const auto after = [&](std::size_t n, const RecordsTap& in_a, const RecordsTap& in_b) {
    files[n].a_after = in_a.after().count();
    files[n].b_after = in_b.after().count();
    files[n].after_alike =
        in_a.after().count() == in_b.after().count() && in_a.after().digest() == in_b.after().digest();
  };
  // The texts of two fine states are compared only when both lie on one
  // grid, which their F files' first records tell: A's F text is kept
  // until B's F file has been read.
  const bool fine_pair = count == 2 && inputs[0].fine && inputs[1].fine;
  TextRoom room;
  bool texts_compared = count == 2 && inputs[0].fine == inputs[1].fine;
  for (std::size_t n = 0; n < state_files.size(); ++n) {
    if (!fine_pair || !texts_compared) {
      std::vector<AfterOnly> taps(count);
      for (std::size_t state = 0; state < count; ++state) read(state, n, taps[state]);
      if (n == 0 && count == 2) texts_compared = texts_compared && states[0].taken.grid == states[1].taken.grid;
      if (texts_compared) after(n, taps[0], taps[1]);
      continue;
    }
    room.clear();
    KeptText kept(room);
    read(0, n, kept);
    const FileColumns& c = states[0].files[n];
    const std::string_view a_text = room.text();
    // A text laid out as regrid2x writes it: its values' texts are compared
    // too.
    const std::size_t line = c.columns * 12;
    bool alike = a_text.size() == c.count() * line;
    for (std::size_t p = 0; alike && p < c.count(); ++p) alike = a_text[p * line + line - 1] == '\n';
    TextComparer compared(a_text, alike ? std::optional<std::size_t>(line) : std::nullopt, c.columns);
    read(1, n, compared);
    if (n == 0) texts_compared = states[0].taken.grid == states[1].taken.grid;
    if (!texts_compared) continue;
    if (alike) texts[n] = compared.differing();
    files[n].differs_from_line = compared.differs_from_line();
    after(n, kept, compared);
  }
  if (!texts_compared) {
    texts = {};
    files = {};
  }
  return texts_compared;
}

}  // namespace regrid2x::diff
