#include "check/diff/state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/fail.h"
#include "base/posix.h"
#include "io/files/openfile.h"
#include "io/reader/filesource.h"
#include "io/reader/freeform.h"
#include "io/reader/records.h"

namespace regrid2x::check {
namespace {

// The bytes of a file, kept as they are read.
class KeptText final : public ByteTap {
 public:
  explicit KeptText(std::string& text) : text_(text) {}
  void take(const char* bytes, std::size_t n) override { text_.append(bytes, n); }

 private:
  std::string& text_;
};

// B's bytes against A's text as they are read, value by value: the text
// of every value in every 12 bytes of a line of `line` bytes.  A byte that
// differs marks the value it lies in; a line feed that moves, or another
// length, marks the file as laid out otherwise.
class TextComparer final : public ByteTap {
 public:
  TextComparer(const std::string& a, std::size_t line, std::size_t columns)
      : a_(a), line_(line), differing_(columns, 0) {}
  void take(const char* bytes, std::size_t n) override {
    if (offset_ + n > a_.size()) {
      alike_ = false;
    } else if (alike_ && std::memcmp(a_.data() + offset_, bytes, n) != 0) {
      for (std::size_t j = 0; j < n; ++j) {
        const std::size_t at = offset_ + j;
        if (a_[at] == bytes[j]) continue;
        if (a_[at] == '\n' || bytes[j] == '\n') alike_ = false;
        const std::size_t slot = at / 12;  // lines hold whole slots
        if (slot != last_slot_) {
          last_slot_ = slot;
          ++differing_[(at % line_) / 12];
        }
      }
    }
    offset_ += n;
  }
  // After the last byte.
  std::optional<std::vector<std::size_t>> differing() const {
    if (!alike_ || offset_ != a_.size()) return std::nullopt;
    return differing_;
  }

 private:
  const std::string& a_;
  std::size_t line_;
  std::vector<std::size_t> differing_;
  std::size_t offset_ = 0;
  std::size_t last_slot_ = static_cast<std::size_t>(-1);
  bool alike_ = true;
};

// A file that cannot be opened: its line, and the status regrid2x's
// readers give (a missing file as the empty one they would create).
[[noreturn]] void cannot_open(const std::string& path, int err) {
  const Error e = err == ENOENT                     ? Error::EndOfFile
                  : (err == EACCES || err == EPERM) ? Error::PermissionDenied
                                                    : Error::OpenFailure;
  fail_with_line(e, "cannot read " + path + ": " + std::strerror(err));
}

// The file's columns; its bytes shown to tap, if any.
FileColumns read_file_columns(const std::string& path, const StateFile& file, bool fine, ByteTap* tap) {
  FileColumns c;
  c.path = path;
  c.file = &file;
  c.points = fine ? file.fine_points() : file.coarse_points();
  c.columns =
      2 + static_cast<std::size_t>(file.nfields) + (fine ? 0 : static_cast<std::size_t>(file.coarse_extra_values));
  c.values = FieldArray(static_cast<int>(c.columns), static_cast<int>(c.count()));
  const int unit = fine ? fine_unit : coarse_unit;
  OpenFile f;
  f.fd = open_retrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (f.fd < 0) cannot_open(path, errno);
  struct stat st;
  const int refused = ::fstat(f.fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (refused != 0) cannot_open(path, refused);
  f.read_only = true;
  f.file = describe_file(path);
  FileSource source(f, unit, tap);
  FreeFormReader in(source, unit, f.file);
  if (fine) in.take_fine_writers_largest_text();
  std::size_t point = 0;
  read_records(in, c.columns, 0, c.points, [&](int, int, std::span<const double> held) {
    std::memcpy(c.values.data() + point * c.columns, held.data(), c.columns * sizeof(double));
    ++point;
  });
  source.read_to_end();
  (void)closefile(f);
  return c;
}

}  // namespace

std::string column_name(const FileColumns& f, std::size_t column) {
  if (column == 0) return "x";
  if (column == 1) return "z";
  const std::size_t m = column - 2;
  if (m < static_cast<std::size_t>(f.file->nfields)) return name_of(f.file->fields[m]);
  return "W_EXTRA";
}

bool state_paths(const std::string& f_path, std::array<std::string, 3>& paths, bool& fine, std::string& why) {
  const std::size_t slash = f_path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : f_path.substr(0, slash + 1);
  const std::string name = f_path.substr(folder.size());
  if (name.empty() || name[0] != 'f') {
    why = "'" + f_path + "' is no F file of a state (f followed by its digits, and hr for a fine one)";
    return false;
  }
  fine = name.size() > 2 && name.compare(name.size() - 2, 2, "hr") == 0;
  for (std::size_t n = 0; n < state_files.size(); ++n) paths[n] = folder + state_files[n].letter + name.substr(1);
  return true;
}

void read_diff_states(const std::array<std::string, 3>& a_paths, const std::array<std::string, 3>& b_paths, bool fine,
                      DiffState& a, DiffState& b, TextsDiffering& texts) {
  a.fine = b.fine = fine;
  std::string a_text;  // its room kept from file to file
  for (std::size_t n = 0; n < state_files.size(); ++n) {
    a_text.clear();
    KeptText kept(a_text);
    a.files[n] = read_file_columns(a_paths[n], state_files[n], fine, fine ? &kept : nullptr);
    const FileColumns& c = a.files[n];
    const std::size_t line = c.columns * 12;
    // A's text laid out as regrid2x writes it, else no texts are compared.
    bool alike = a_text.size() == c.count() * line;
    for (std::size_t p = 0; alike && p < c.count(); ++p) alike = a_text[p * line + line - 1] == '\n';
    TextComparer compared(a_text, line, c.columns);
    b.files[n] = read_file_columns(b_paths[n], state_files[n], fine, fine && alike ? &compared : nullptr);
    if (fine && alike) texts[n] = compared.differing();
  }
}

}  // namespace regrid2x::check
