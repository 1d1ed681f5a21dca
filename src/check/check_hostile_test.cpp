// regrid2x-check on fine files that no regrid wrote and in a hostile
// environment: whatever the files hold, the report describes the bytes it
// vouches for, and nothing ends in a crash or a hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "support/checkrun.h"
#include "support/runner.h"

namespace {

using namespace testing_support;
using namespace check_support;
using json = nlohmann::json;

// The sample state, regridded, in a fresh folder.
struct Regridded {
  Scratch dir;
  Regridded() {
    copy_sample_state(dir.path());
    regrid(dir.path());
  }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Bytes that are no UTF-8 in a line that differs: shown, not a crash.
TEST(CheckHostile, LinesThatAreNotUtf8) {
  Regridded r;
  const std::string w = read_file(r.dir / "w123hr");
  {
    SCOPED_TRACE("a byte 0xFF after the last line");
    write_file(r.dir / "w123hr", w + "\xff\n");
    const Outcome table = check(r.dir.path(), {"1", "2", "3"});
    EXPECT_EQ(table.status, 1) << table.err;
    EXPECT_TRUE(has(table.out, "  found    \"\\xFF\"\n")) << table.out;
    const Outcome j = check(r.dir.path(), {"--json", "1", "2", "3"});
    EXPECT_EQ(j.status, 1);
    EXPECT_EQ(json::parse(j.out)["files"]["w123hr"]["found"], "\xEF\xBF\xBD") << "U+FFFD";
  }
  {
    SCOPED_TRACE("a line cut at 4096 bytes inside a character, after valid ones");
    write_file(r.dir / "w123hr", w + "\xc3\xa9\t\"" + std::string(4091, 'a') + "\xc3\xa9\n");
    const Outcome table = check(r.dir.path(), {"1", "2", "3"});
    EXPECT_EQ(table.status, 1) << table.err;
    EXPECT_TRUE(has(table.out, "  found    \"\xc3\xa9\\t\\\"" + std::string(4091, 'a') + "\\xC3\"\n")) << table.out;
  }
}

// The fine writer's rounding of the largest doubles: a text beyond them,
// which the check reads from fine files only, and notes.
TEST(CheckHostile, LargestTextOfTheFineWriter) {
  Scratch dir;
  State s;
  constexpr double largest = std::numeric_limits<double>::max();
  s.ALPHA = [](double x, double) { return x < 2 ? largest : -largest; };
  write_state(dir.path(), s);
  regrid(dir.path());
  const std::string f = read_file(dir / "f123hr");
  ASSERT_TRUE(has(f, "  1.7977+308 ") && has(f, " -1.7977+308 ")) << "the writer's text, both signs";
  const Outcome table = check(dir.path(), {"1", "2", "3"});
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_TRUE(has(table.out,
                  "note: f123hr holds \xc2\xb1"
                  "1.7977+308, beyond the largest double; a reader of the simulation "
                  "may refuse it\n"))
      << table.out;
  const Outcome j = check(dir.path(), {"--json", "1", "2", "3"});
  EXPECT_EQ(j.status, 0);
  const json r = json::parse(j.out);
  EXPECT_EQ(r["fields"]["ALPHA"]["fine"]["max"].get<double>(), largest);
  EXPECT_EQ(r["fields"]["ALPHA"]["fine"]["min"].get<double>(), -largest);
  EXPECT_EQ(r["notes"].size(), 1u);
  {
    SCOPED_TRACE("another spelling of it is still beyond the range");
    std::string edited = f;
    edited.replace(edited.find(" 1.7977+308"), 11, "1.79770+308");
    write_file(dir / "f123hr", edited);
    const Outcome o = check(dir.path(), {"--json", "1", "2", "3"});
    EXPECT_EQ(o.status, 1) << o.err;
    const json entry = json::parse(o.out)["files"]["f123hr"];
    EXPECT_EQ(entry["verdict"], "not_a_fine_file");
    EXPECT_EQ(entry["reason"], "input conversion error");
  }
  {
    SCOPED_TRACE("in a coarse file it is refused");
    std::string u = read_file(dir / "u123");
    u.replace(u.find('\n') + 1, 0, "0 0 1.7977+308\n");
    write_file(dir / "u123", u);
    EXPECT_EQ(run_tool(dir.path(), "1\n2\n3\n").status, 64);
  }
}

// The figures and the verdict come from one read: a fine file that is a
// FIFO, fed once, is checked like a regular file.
TEST(CheckHostile, FineFileReadOnceFromAFifo) {
  Regridded r;
  const std::string u = read_file(r.dir / "u123hr");
  const Outcome plain = check(r.dir.path(), {"1", "2", "3"});
  ASSERT_EQ(plain.status, 0);
  fs::remove(r.dir / "u123hr");
  ASSERT_EQ(::mkfifo((r.dir / "u123hr").c_str(), 0644), 0);
  std::thread writer([&] {
    // Waits for the reader without ever blocking for good.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int fd = -1;
    while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
      fd = ::open((r.dir / "u123hr").c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, 0);
    for (std::size_t at = 0; at < u.size();) {
      const ssize_t n = ::write(fd, u.data() + at, u.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  Launch bounded;
  bounded.timeout_seconds = 20;
  const Outcome o = check(r.dir.path(), {"1", "2", "3"}, bounded);
  writer.join();
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, plain.out);
}

TEST(CheckHostile, FineFileLinkedToACoarseFile) {
  Regridded r;
  fs::remove(r.dir / "u123hr");
  fs::create_symlink("u123", r.dir / "u123hr");
  const Outcome o = check(r.dir.path(), {"1", "2", "3"});
  EXPECT_EQ(o.status, 30);
  EXPECT_EQ(o.err, diagnostic(30, "open failure", 10, r.dir / "u123hr", "regrid2x-check") +
                       "regrid2x-check: it is the coarse file " + (r.dir / "u123").string() +
                       " under another name; no fine file was written\n");
  EXPECT_EQ(o.out, "");
}

// Standard output on a full device: the help, the version and the report
// are failed writes, said on standard error.
TEST(CheckHostile, StandardOutputThatTakesNothing) {
  Regridded r;
  const std::string line = diagnostic(38, "error during write", 6, "stdout", "regrid2x-check");
  for (const auto& args : {std::vector<std::string>{"--help"}, std::vector<std::string>{"--version"},
                           std::vector<std::string>{"1", "2", "3"}}) {
    SCOPED_TRACE(args[0]);
    const Outcome o = check_after(r.dir.path(), "exec >/dev/full", args);
    EXPECT_EQ(o.status, 38);
    EXPECT_EQ(o.err, line);
  }
}

// Figures whose sums would overflow are computed without; a NaN has no sign.
TEST(CheckHostile, FiguresNearTheEndsOfTheRange) {
  Scratch dir;
  State s;
  s.ALPHA = [](double x, double z) {
    const int i = static_cast<int>(x / h), k = static_cast<int>(z / h);
    return (i + k) % 2 == 0 ? 1e308 : -1e308;
  };
  s.MU = [](double, double) { return std::nan(""); };
  write_state(dir.path(), s);
  regrid(dir.path());
  const Outcome j = check(dir.path(), {"--json", "1", "2", "3"});
  ASSERT_EQ(j.status, 0) << j.err;
  const json report = json::parse(j.out);
  const json& alpha = report["fields"]["ALPHA"];
  EXPECT_TRUE(alpha["round_trip"].is_number()) << alpha;
  EXPECT_TRUE(alpha["seam"]["coarse"].is_number()) << alpha;
  EXPECT_TRUE(alpha["seam"]["fine"].is_number()) << alpha;
  EXPECT_TRUE(alpha["mean_drift"].is_number()) << alpha;
  const Outcome table = check(dir.path(), {"1", "2", "3"});
  EXPECT_FALSE(has(table.out, "-nan")) << table.out;
  EXPECT_TRUE(has(table.out, "nan")) << "MU is NaN everywhere";
}

}  // namespace
