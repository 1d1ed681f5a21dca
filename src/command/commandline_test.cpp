// The companions' one command-line parser, driven by a table of options:
// what it takes, what it refuses with which line, and the help it writes
// with the tool's statuses.
#include "command/commandline.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/fail.h"
#include "support/runner.h"

namespace {

using namespace regrid2x;

constexpr ExitStatus statuses[] = {{0, "done"}, {usage_status, "a usage error"}, {3, "an output, cannot be written"}};

// A run of a tool with a switch, a file and a number option, and two
// operands followed by any number of further pairs.
struct Parsed {
  bool on = false;
  std::string file;
  double number = 0;
  Asked asked;
  std::string refused;  // the usage error's line, or none
};

Parsed parse(std::vector<std::string> args) {
  set_program_name("tool");
  Parsed p;
  const CommandRules rules{
      "Usage: tool [--on] [--file FILE] [--number N] A B [A B ...]\n",
      statuses,
      "and more.",
      {switch_option("on", p.on),
       file_option("file", p.file),
       {"number", true,
        [&](const char* v) { return take_number(v, p.number) ? std::string() : std::string("not a number: ") + v; }}},
      2,
      "missing operands",
      "too many operands",
      2};
  args.insert(args.begin(), "tool");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  try {
    p.asked = parse_command(rules, static_cast<int>(argv.size()), argv.data());
  } catch (const Failure& f) {
    EXPECT_EQ(f.status, usage_status);
    EXPECT_EQ(f.hint, "Try 'tool --help' for more information.\n");
    p.refused = f.diagnostic;
  }
  return p;
}

TEST(CommandLine, TakenAndRefused) {
  const struct {
    std::vector<std::string> args;
    const char* refused;  // "" when taken
    std::vector<std::string> operands;
  } cases[] = {
      {{"a", "b"}, "", {"a", "b"}},
      {{"--on", "a", "b", "c", "d"}, "", {"a", "b", "c", "d"}},
      {{"a", "--file", "out.nc", "b"}, "", {"a", "b"}},
      {{"--file=x", "--number", "1.0d-3", "a", "b"}, "", {"a", "b"}},
      {{"--", "-a", "b"}, "", {"-a", "b"}},
      {{"a"}, "tool: missing operands\n", {}},
      {{"a", "b", "c"}, "tool: missing operands\n", {}},
      {{"--off", "a", "b"}, "tool: unrecognized option '--off'\n", {}},
      {{"a", "b", "--file"}, "tool: option '--file' requires an argument\n", {}},
      {{"--file", "", "a", "b"}, "tool: option '--file' needs a file name\n", {}},
      {{"--number", "1 2", "a", "b"}, "tool: not a number: 1 2\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Parsed p = parse(c.args);
    EXPECT_EQ(p.refused, c.refused);
    if (*c.refused == '\0') {
      EXPECT_EQ(p.asked.operands, c.operands);
    }
  }
  const Parsed p = parse({"--on", "--file", "f.nc", "--number", "+2", "a", "b"});
  EXPECT_TRUE(p.on);
  EXPECT_EQ(p.file, "f.nc");
  EXPECT_EQ(p.number, 2.0);
}

// --help and --version answer whatever else stands on the line; the help
// ends with the statuses' paragraph, filled to 79 columns.
TEST(CommandLine, HelpAndVersion) {
  const Parsed help = parse({"a", "--help", "--off"});
  ASSERT_TRUE(help.asked.text);
  EXPECT_EQ(*help.asked.text,
            "Usage: tool [--on] [--file FILE] [--number N] A B [A B ...]\n\n"
            "Exit status: 0 done; 2 a usage error; 3 an output, cannot be written; and more.\n");
  const Parsed version = parse({"--version"});
  ASSERT_TRUE(version.asked.text);
  EXPECT_EQ(version.asked.text->rfind("tool (regrid2x) ", 0), 0u) << *version.asked.text;
  const std::string long_text = exit_status_text(statuses, std::string(200, 'x') + " " + std::string(10, 'y'));
  for (std::size_t from = 0, to; (to = long_text.find('\n', from)) != std::string::npos; from = to + 1) {
    EXPECT_TRUE(to - from <= 79 || long_text.substr(from, to - from).find(' ') == std::string::npos);
  }
}

TEST(CommandLine, DigitsAndNumbers) {
  set_program_name("tool");
  const std::string digits[] = {"1", "0", "9"};
  EXPECT_EQ(take_digits(digits), (std::array<std::int32_t, 3>{1, 0, 9}));
  for (const char* bad : {"10", "", "x", "-1"}) {
    const std::string three[] = {"1", bad, "3"};
    EXPECT_THROW(take_digits(three), Failure) << bad;
  }
  const struct {
    const char* text;
    bool taken;
    double value;
  } numbers[] = {{"+1", true, 1}, {".5", true, 0.5}, {"1.0d-3", true, 1e-3}, {"-0", true, -0.0},
                 {"", false, 0},  {"2*1", false, 0}, {"1,", false, 0},       {" 1", false, 0}};
  for (const auto& n : numbers) {
    double v = 0;
    EXPECT_EQ(take_number(n.text, v), n.taken) << n.text;
    if (n.taken) {
      EXPECT_EQ(v, n.value) << n.text;
    }
  }
}

}  // namespace

namespace {

using testing_support::Outcome;
using testing_support::run_in;
using testing_support::Scratch;

// One rule for the same option in every tool: --json among the options
// asks for the failure object of a usage error too, wherever it stands and
// however it is abbreviated, but not as another option's value or after
// "--"; --netcdf-format asks for --netcdf; one FIFO under both outputs is
// refused before anything is read.
TEST(CommandLine, OneRuleForTheSameOptionInEveryTool) {
  Scratch dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  std::filesystem::create_symlink("fifo", dir / "other");
  const struct {
    std::vector<std::string> argv;
    bool json;
    const char* err_has;
  } cases[] = {
      {{REGRID2X_CHECK_EXE, "--json", "--bad", "1", "2", "3"}, true, "unrecognized option '--bad'"},
      {{REGRID2X_CHECK_EXE, "--bad", "--json", "1", "2", "3"}, true, "unrecognized option '--bad'"},
      {{REGRID2X_CHECK_EXE, "1", "2", "--js"}, true, "missing digits"},
      {{REGRID2X_CHECK_EXE, "--json", "1", "2", "x"}, true, "regrid2x-check: "},
      {{REGRID2X_CHECK_EXE, "--png", "--json", "1", "2"}, false, "missing digits"},
      {{REGRID2X_CHECK_EXE, "--", "--json", "1", "2"}, false, ""},
      {{REGRID2X_DIFF_EXE, "--json", "--abs", "x", "a/f123", "b/f123"}, true, "--abs"},
      {{REGRID2X_DIFF_EXE, "--rel", "--json", "a/f123"}, false, "invalid tolerance '--json' for '--rel'"},
      {{REGRID2X_CHECK_EXE, "--netcdf-format", "4", "1", "2", "3"}, false, "give --netcdf FILE with it"},
      {{REGRID2X_DIFF_EXE, "--netcdf-format", "4", "a/f123", "b/f123"}, false, "give --netcdf FILE with it"},
      {{REGRID2X_CHECK_EXE, "--png", "fifo", "--netcdf", "other", "1", "2", "3"}, false, "would be one file"},
      {{REGRID2X_DIFF_EXE, "--png", "fifo", "--netcdf", "other", "a/f123", "b/f123"}, false, "would be one file"},
  };
  for (const auto& c : cases) {
    const Outcome o = run_in(dir.path(), c.argv, std::nullopt);
    SCOPED_TRACE(testing::PrintToString(c.argv) + "\n" + o.err);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(c.err_has), std::string::npos);
    if (c.json) {
      EXPECT_EQ(o.out.rfind("{\"schema_version\":1,", 0), 0u) << o.out;
      EXPECT_NE(o.out.find("\"status\":2"), std::string::npos) << o.out;
    } else {
      EXPECT_EQ(o.out, "");
    }
  }
}

}  // namespace
