// Whole runs in a hostile environment: closed standard descriptors, fine
// names that are links to coarse files, a disk that fills up, a file-size
// limit and a coarse file that is a FIFO.  No input may be lost and no
// failure may go unreported.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/runner.h"

namespace {

using namespace testing_support;

const std::string digits = "1\n2\n3\n";
const char* const coarse_names[] = {"f123", "u123", "w123"};
const char* const fine_names[] = {"f123hr", "u123hr", "w123hr"};

// The fine files of the sample state from an undisturbed run.
const std::string& reference_fine(const std::string& name) {
  static std::map<std::string, std::string> files;
  if (files.empty()) {
    Scratch dir;
    copy_sample_state(dir.path());
    const Outcome o = run_tool(dir.path(), digits);
    if (o.status != 0) throw std::runtime_error("reference run failed: " + o.err);
    for (const char* f : fine_names) files[f] = read_file(dir / f);
  }
  return files.at(name);
}

using Contents = std::map<std::string, std::string>;

Contents coarse_files(const fs::path& dir) {
  Contents files;
  for (const char* f : coarse_names) files[f] = read_file(dir / f);
  return files;
}

// Compared without printing: the files are megabytes long.
void expect_coarse_intact(const fs::path& dir, const Contents& before) {
  for (const auto& [name, content] : coarse_files(dir)) {
    EXPECT_TRUE(content == before.at(name)) << name << " was changed";
  }
}

Launch closing(std::vector<int> fds) {
  Launch how;
  how.closed = std::move(fds);
  return how;
}

// With standard error closed the first file opened would get descriptor 2,
// and the diagnostic of a failing run would land in it.
TEST(Hostile, ClosedStandardErrorNeverWritesIntoAnInput) {
  {
    Scratch dir;
    copy_sample_state(dir.path());
    fs::remove(dir / "f123");
    EXPECT_EQ(run_tool(dir.path(), digits, closing({2})).status, 24);
    EXPECT_EQ(fs::file_size(dir / "f123"), 0u) << "created empty, and nothing written into it";
  }
  {
    Scratch dir;
    copy_sample_state(dir.path());
    std::string f = read_file(dir / "f123");
    const std::size_t line3 = f.find('\n', f.find('\n') + 1) + 1;
    f[line3 + 30] = 'x';  // inside the first value of line 3
    write_file(dir / "f123", f);
    const auto before = coarse_files(dir.path());
    EXPECT_EQ(run_tool(dir.path(), digits, closing({2})).status, 59);
    expect_coarse_intact(dir.path(), before);
  }
}

TEST(Hostile, ClosedStandardOutputAndErrorOnACleanRun) {
  Scratch dir;
  copy_sample_state(dir.path());
  const auto before = coarse_files(dir.path());
  ASSERT_EQ(run_tool(dir.path(), digits, closing({1, 2})).status, 0);
  expect_coarse_intact(dir.path(), before);
  for (const char* f : fine_names) EXPECT_TRUE(read_file(dir / f) == reference_fine(f)) << f;
}

TEST(Hostile, ClosedStandardInputReadsAsEmpty) {
  Scratch dir;
  const Outcome o = run_tool(dir.path(), std::nullopt, closing({0}));
  EXPECT_EQ(o.status, 24);
  EXPECT_EQ(o.err, "regrid2x: severe (24): end-of-file during read, unit 5, file stdin\n");
  EXPECT_TRUE(dir.entries().empty());
}

// A fine name that is the same file as a coarse one, by any kind of link.
TEST(Hostile, FineNameLinkedToACoarseFile) {
  const struct {
    const char* fine;
    const char* coarse;
    bool hard;
    const char* why;
  } cases[] = {
      {"f123hr", "f123", false, "a symbolic link to its own coarse file"},
      {"f123hr", "f123", true, "a hard link"},
      {"u123hr", "w123", false, "a link across letters"},
      {"w123hr", "u123", true, "a hard link across letters, after two harmless names"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Scratch dir;
    copy_sample_state(dir.path());
    if (c.hard) {
      fs::create_hard_link(dir / c.coarse, dir / c.fine);
    } else {
      fs::create_symlink(c.coarse, dir / c.fine);
    }
    const auto before = coarse_files(dir.path());
    const Outcome o = run_tool(dir.path(), digits);
    EXPECT_EQ(o.status, 30);
    EXPECT_EQ(o.err, diagnostic(30, "open failure", 10, dir / c.fine) + "regrid2x: it is the coarse file " +
                         (dir / c.coarse).string() + " under another name; no fine file was written\n");
    expect_coarse_intact(dir.path(), before);
    for (const char* f : fine_names) {
      if (f != std::string(c.fine)) {
        EXPECT_FALSE(fs::exists(dir / f)) << f << " was written";
      }
    }
  }
}

TEST(Hostile, FineNameLinkedToAnotherFileIsWrittenThroughTheLink) {
  Scratch dir;
  copy_sample_state(dir.path());
  write_file(dir / "elsewhere", "old\n");
  fs::create_symlink("elsewhere", dir / "f123hr");
  ASSERT_EQ(run_tool(dir.path(), digits).status, 0);
  EXPECT_TRUE(read_file(dir / "elsewhere") == reference_fine("f123hr"));
}

// What a write that fails inside the first block must leave: a prefix of
// the new text, never old bytes behind it.
void expect_cut_to_new_text(const fs::path& file) {
  const std::string text = read_file(file);
  EXPECT_LT(text.size(), std::size_t{1} << 18) << "cut inside the first block";
  EXPECT_TRUE(reference_fine("f123hr").compare(0, text.size(), text) == 0) << "new text only";
}

// An existing fine F file of 100 MB that holds its old content sparsely:
// writing into it takes new room on the disk.
void make_sparse_old_file(const fs::path& file) {
  write_file(file, "");
  fs::resize_file(file, 100u << 20);
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "OLD\n", 4), 4);
  ::close(fd);
}

class Tmpfs {
 public:
  explicit Tmpfs(const fs::path& where, const char* size) : where_(where) {
    fs::create_directory(where_);
    mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", 0, size) == 0;
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~Tmpfs() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

 private:
  std::string why_;
  fs::path where_;
  bool mounted_ = false;
};

TEST(Hostile, DiskFullInsideTheFirstBlock) {
  Scratch scratch;
  const Tmpfs disk(scratch / "disk", "size=32m");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << disk.why();
  const fs::path dir = scratch / "disk";
  copy_sample_state(dir);
  make_sparse_old_file(dir / "f123hr");
  {
    // Fill the disk, then give back 64 KiB: less than one block.
    const int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    const std::string chunk(1 << 16, 'f');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    ::close(fd);
    fs::resize_file(dir / "filler", fs::file_size(dir / "filler") - chunk.size());
  }
  const Outcome o = run_tool(dir, digits);
  EXPECT_EQ(o.status, 38);
  EXPECT_EQ(o.err, diagnostic(38, "error during write", 10, dir / "f123hr"));
  expect_cut_to_new_text(dir / "f123hr");
  EXPECT_FALSE(fs::exists(dir / "u123hr"));
}

TEST(Hostile, FileSizeLimitIsAWriteError) {
  Scratch dir;
  copy_sample_state(dir.path());
  make_sparse_old_file(dir / "f123hr");
  Launch limited;
  limited.file_size_limit = 100 << 10;
  const Outcome o = run_tool(dir.path(), digits, limited);
  EXPECT_EQ(o.status, 38) << "not killed by SIGXFSZ";
  EXPECT_EQ(o.err, diagnostic(38, "error during write", 10, dir / "f123hr"));
  EXPECT_EQ(fs::file_size(dir / "f123hr"), 100u << 10);
  expect_cut_to_new_text(dir / "f123hr");
}

// A FIFO whose writer stops after ten records: the run must see its end
// rather than be a writer of its own FIFO.
TEST(Hostile, CoarseFifoWhoseWriterStopsEarly) {
  Scratch dir;
  copy_sample_state(dir.path());
  const std::string f = read_file(dir / "f123");
  std::size_t ten = 0;
  for (int r = 0; r < 10; ++r) ten = f.find('\n', ten) + 1;
  fs::remove(dir / "f123");
  ASSERT_EQ(::mkfifo((dir / "f123").c_str(), 0644), 0);
  std::thread writer([&] {
    // Waits for the reader without ever blocking for good.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int fd = -1;
    while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
      fd = ::open((dir / "f123").c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, 0);
    (void)::write(fd, f.data(), ten);
    ::close(fd);
  });
  Launch bounded;
  bounded.timeout_seconds = 20;
  const Outcome o = run_tool(dir.path(), digits, bounded);
  writer.join();
  EXPECT_EQ(o.status, 24) << "128 + 14 is a hang ended by the alarm";
  EXPECT_EQ(o.err, diagnostic(24, "end-of-file during read", 1, dir / "f123"));
}

}  // namespace

namespace {

// Two fine names that are one file: the later text would overwrite the
// earlier one, and the run would say 0.  Nothing may be written.
TEST(Hostile, FineNamesThatWouldWriteOneFile) {
  enum Link { Symbolic, Hard };
  const struct {
    const char* earlier;
    const char* later;
    Link link;
    bool target_exists;
    const char* why;
  } cases[] = {
      {"f123hr", "u123hr", Symbolic, true, "U linked to F"},
      {"f123hr", "w123hr", Symbolic, true, "W linked to F"},
      {"u123hr", "w123hr", Symbolic, true, "W linked to U"},
      {"f123hr", "u123hr", Symbolic, false, "linked, F not written yet"},
      {"u123hr", "w123hr", Symbolic, false, "linked, U not written yet"},
      {"f123hr", "u123hr", Hard, true, "a hard link"},
      {"u123hr", "w123hr", Hard, true, "a hard link, U and W"},
  };
  for (const auto& c : cases) {
    for (const bool backwards : {false, true}) {
      // Backwards: the earlier name is the link and the later its target.
      if (backwards && !c.target_exists) continue;
      SCOPED_TRACE(std::string(c.why) + (backwards ? ", the other way round" : ""));
      Scratch dir;
      copy_sample_state(dir.path());
      const char* target = backwards ? c.later : c.earlier;
      const char* link = backwards ? c.earlier : c.later;
      if (c.target_exists) write_file(dir / target, "old\n");
      if (c.link == Hard) {
        fs::create_hard_link(dir / target, dir / link);
      } else {
        fs::create_symlink(target, dir / link);
      }
      const Outcome o = run_tool(dir.path(), digits);
      EXPECT_EQ(o.status, 30);
      EXPECT_EQ(o.err, diagnostic(30, "open failure", 10, dir / c.later) + "regrid2x: it is the fine file " +
                           (dir / c.earlier).string() + " under another name; no fine file was written\n");
      if (c.target_exists) {
        EXPECT_EQ(read_file(dir / target), "old\n") << "nothing written";
      } else {
        EXPECT_FALSE(fs::exists(dir / target)) << "nothing created";
      }
    }
  }
  {
    SCOPED_TRACE("three names for one file: the second is refused first");
    Scratch dir;
    copy_sample_state(dir.path());
    fs::create_symlink("f123hr", dir / "u123hr");
    fs::create_symlink("u123hr", dir / "w123hr");
    const Outcome o = run_tool(dir.path(), digits);
    EXPECT_EQ(o.status, 30);
    EXPECT_EQ(o.err.substr(0, o.err.find('\n') + 1), diagnostic(30, "open failure", 10, dir / "u123hr"));
    EXPECT_FALSE(fs::exists(dir / "f123hr"));
  }
  {
    SCOPED_TRACE("two names for /dev/null lose nothing");
    Scratch dir;
    copy_sample_state(dir.path());
    fs::create_symlink("/dev/null", dir / "f123hr");
    fs::create_symlink("/dev/null", dir / "u123hr");
    EXPECT_EQ(run_tool(dir.path(), digits).status, 0);
    EXPECT_TRUE(read_file(dir / "w123hr") == reference_fine("w123hr"));
  }
}

// Reads a FIFO until it has `want` bytes, `give_up_after` bytes or 30 s,
// taking an end of the data (no writer yet, or a writer gone) as a pause.
std::string read_fifo(const fs::path& fifo, std::size_t want, std::size_t give_up_after = SIZE_MAX) {
  const int fd = ::open(fifo.c_str(), O_RDONLY);
  if (fd < 0) return "";
  std::string got;
  std::vector<char> buffer(1 << 16);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (got.size() < want && got.size() < give_up_after && std::chrono::steady_clock::now() < deadline) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n > 0) {
      got.append(buffer.data(), static_cast<std::size_t>(n));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ::close(fd);
  return got;
}

// A fine name that is a FIFO: written when something reads it; with nobody
// reading, an open failure rather than a write that waits for ever.
TEST(Hostile, FineNameThatIsAFifo) {
  Launch bounded;
  bounded.timeout_seconds = 20;
  {
    SCOPED_TRACE("nobody reads it");
    Scratch dir;
    copy_sample_state(dir.path());
    ASSERT_EQ(::mkfifo((dir / "u123hr").c_str(), 0644), 0);
    const Outcome o = run_tool(dir.path(), digits, bounded);
    EXPECT_EQ(o.status, 30) << "128 + 14 is a hang ended by the alarm";
    EXPECT_EQ(o.err, diagnostic(30, "open failure", 10, dir / "u123hr"));
    EXPECT_TRUE(read_file(dir / "f123hr") == reference_fine("f123hr"));
    EXPECT_FALSE(fs::exists(dir / "w123hr"));
  }
  {
    SCOPED_TRACE("a reader takes the whole text");
    Scratch dir;
    copy_sample_state(dir.path());
    ASSERT_EQ(::mkfifo((dir / "u123hr").c_str(), 0644), 0);
    std::string got;
    std::thread reader([&] { got = read_fifo(dir / "u123hr", reference_fine("u123hr").size()); });
    const Outcome o = run_tool(dir.path(), digits, bounded);
    reader.join();
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(got == reference_fine("u123hr")) << got.size() << " bytes";
    EXPECT_TRUE(read_file(dir / "w123hr") == reference_fine("w123hr"));
  }
  {
    SCOPED_TRACE("the reader goes away");
    Scratch dir;
    copy_sample_state(dir.path());
    ASSERT_EQ(::mkfifo((dir / "u123hr").c_str(), 0644), 0);
    std::thread reader([&] { (void)read_fifo(dir / "u123hr", SIZE_MAX, 1); });
    const Outcome o = run_tool(dir.path(), digits, bounded);
    reader.join();
    EXPECT_EQ(o.status, 38);
    EXPECT_EQ(o.err, diagnostic(38, "error during write", 10, dir / "u123hr"));
    EXPECT_FALSE(fs::exists(dir / "w123hr"));
  }
}

// ulimit -f 0: not one byte can be written, so the old file must stay.
TEST(Hostile, FileThatTookNothingKeepsItsContent) {
  Scratch dir;
  copy_sample_state(dir.path());
  write_file(dir / "f123hr", "a good fine file of an earlier run\n");
  Launch limited;
  limited.file_size_limit = 0;
  // (The diagnostic cannot be seen: the file that captures standard error
  // is under the same limit.)
  EXPECT_EQ(run_tool(dir.path(), digits, limited).status, 38);
  EXPECT_EQ(read_file(dir / "f123hr"), "a good fine file of an earlier run\n");
}

}  // namespace
