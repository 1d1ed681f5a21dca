// Every fine state gets a verdict: a fine file cut short, longer, missing,
// unreadable or no fine file at all is reported in the table and in the
// JSON object, whose every shape the schema in docs/ describes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/checkrun.h"
#include "support/runner.h"

namespace {

using namespace testing_support;
using namespace check_support;
using json = nlohmann::json;

testing::AssertionResult valid(const Scratch& dir, const std::vector<std::string>& objects) {
  return valid_json(dir, "regrid2x-check.schema.json", objects);
}

// One way to spoil a fine file and what the check then says of it. An edit given as nullptr is an
// empty std::function, which the test takes as an order to remove the file.
struct FineFault {
  const char* why;
  const char* file;
  std::function<std::string(const std::string&)> edit;  // of the file's text; none: removed
  const char* verdict;
  const char* table_line;  // the file's verdict line in the table
};

// GoogleTest finds this by argument-dependent lookup, so a failing case prints its reason instead
// of the struct's bytes.
void PrintTo(const FineFault& f, std::ostream* os) { *os << f.why; }

// Line 10 of f123hr starts at byte 9 * 72, line 28 of u123hr at 27 * 36.
const FineFault fine_faults[] = {
    {"cut inside a line", "u123hr", [](const std::string& u) { return u.substr(0, 27 * 36 + 20); }, "cut_short",
     "u123hr    cut short: it ends inside line 28 of the 262400 lines a fresh regrid writes"},
    {"cut at a line end", "u123hr", [](const std::string& u) { return u.substr(0, 27 * 36); }, "cut_short",
     "u123hr    cut short: it ends after line 27 of the 262400 lines a fresh regrid writes"},
    {"cut inside a number", "w123hr", [](const std::string& w) { return w.substr(0, 1000000); }, "cut_short",
     "w123hr    cut short: it ends inside line 27778 of the 263168 lines a fresh regrid writes"},
    {"empty", "w123hr", [](const std::string&) { return std::string(); }, "cut_short",
     "w123hr    cut short: it ends after line 0 of the 263168 lines a fresh regrid writes"},
    {"longer", "w123hr", [](const std::string& w) { return w + "0 0 0\n"; }, "longer",
     "w123hr    longer than a fresh regrid: 6 more bytes after line 263168"},
    {"missing", "w123hr", nullptr, "missing", "w123hr    missing (never created)"},
    {"a syntax error", "f123hr",
     [](const std::string& f) {
       std::string e = f;
       e[9 * 72 + 7] = 'X';  // the E of line 10's x
       return e;
     },
     "not_a_fine_file", "f123hr    not a fine file: list-directed I/O syntax error in line 10"},
    {"a value out of range", "f123hr",
     [](const std::string& f) {
       std::string e = f;
       // Eleven characters replace eleven, so the line keeps its 72 bytes and all after it stays
       // in place. The text has the form of a number, but an exponent of 999 is past a double's
       // range, which ends near 1.8e308.
       e.replace(9 * 72 + 24, 11, " 9.9999+999");
       return e;
     },
     "not_a_fine_file", "f123hr    not a fine file: input conversion error in line 10"},
    {"a difference before a cut", "f123hr",
     [](const std::string& f) {
       std::string e = f.substr(0, 900 * 72 + 30);
       // A 1 becomes 2 and anything else becomes 1, so the byte changes whatever it held: a 7
       // turns into 1. One fixed new digit could equal the old one and make no difference.
       e[9 * 72 + 30] = e[9 * 72 + 30] == '1' ? '2' : '1';
       return e;
     },
     "differs", "f123hr    differs from line 10"},
    {"a difference before a syntax error", "f123hr",
     [](const std::string& f) {
       std::string e = f;
       e[9 * 72 + 30] = e[9 * 72 + 30] == '1' ? '2' : '1';
       e[899 * 72 + 7] = 'X';
       return e;
     },
     "differs", "f123hr    differs from line 10"},
};

class FineVerdicts : public testing::TestWithParam<FineFault> {};

// Each case regrids in a scratch folder of its own, spoils one fine file and runs the check twice,
// for the table and for the JSON object, which must agree on the verdict.
TEST_P(FineVerdicts, InTheTableAndTheJson) {
  const FineFault& c = GetParam();
  Scratch dir;
  copy_sample_state(dir.path());
  regrid(dir.path());
  const std::string text = read_file(dir / c.file);
  if (c.edit) {
    write_file(dir / c.file, c.edit(text));
  } else {
    fs::remove(dir / c.file);
  }
  // Status 1 with nothing on stderr: a state that differs is a result of the check, not a failure
  // to run.
  const Outcome table = check(dir.path(), {"1", "2", "3"});
  EXPECT_EQ(table.status, 1) << table.err;
  EXPECT_EQ(table.err, "");
  EXPECT_NE(table.out.find(std::string(c.table_line) + "\n"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("DIFFERENT: " + std::string(c.file) + " ("), std::string::npos) << table.out;

  const Outcome j = check(dir.path(), {"--json", "--png", "s.png", "--netcdf", "s.nc", "1", "2", "3"});
  EXPECT_EQ(j.status, 1) << j.err;
  const json r = json::parse(j.out);
  EXPECT_EQ(r["files"][c.file]["verdict"], c.verdict);
  EXPECT_EQ(r["files"][c.file]["identical"], false);
  EXPECT_EQ(r["status"], 1);
  const bool whole = std::string(c.verdict) == "differs" || std::string(c.verdict) == "longer";
  // One field stands for its file, picked by the file's first letter: u123hr gives U, w123hr W,
  // and TEMP speaks for f123hr.
  const char* field = c.file[0] == 'f' ? "TEMP" : c.file[0] == 'u' ? "U" : "W";
  EXPECT_EQ(r["fields"][field]["fine_read_whole"], whole);
  EXPECT_EQ(r["fields"][field].contains("round_trip"), whole) << "never a null for a figure not read";
  // The divergence needs U and W alone, so a syntax error in f123hr leaves it readable although
  // TEMP is not.
  EXPECT_EQ(r["divergence"]["fine_read_whole"], whole || c.file[0] == 'f');
  EXPECT_EQ(fs::exists(dir / "s.png"), whole) << "no picture of a state not read whole";
  EXPECT_EQ(fs::exists(dir / "s.nc"), whole);
  if (!whole) {
    EXPECT_NE(table.out.find(" n/a "), std::string::npos) << table.out;
  }
  EXPECT_TRUE(valid(dir, {j.out}));
}

INSTANTIATE_TEST_SUITE_P(Cases, FineVerdicts, testing::ValuesIn(fine_faults),
                         [](const auto& info) { return test_name(info.param.why, info.index); });

// A fine file that its reader may not read, as another user than root (a
// copy of the check in the scratch folder, which that user may enter).
TEST(FineVerdicts, UnreadableFile) {
  Scratch dir;
  copy_sample_state(dir.path());
  regrid(dir.path());
  fs::permissions(dir / "u123hr", fs::perms::none);
  const fs::path copy = dir / ".regrid2x-check";
  fs::copy_file(REGRID2X_CHECK_EXE, copy);
  fs::permissions(copy, fs::perms::all);
  std::vector<std::string> argv = {copy.string(), "1", "2", "3"};
  // Mode bits do not stop root from reading, so as root the command is prefixed with setpriv,
  // which drops user, group and extra groups first. Any other user owns the file and is refused by
  // its empty mode.
  if (::geteuid() == 0) argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  const Outcome o = run_in(dir.path(), argv, std::nullopt);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.out.find("u123hr    not readable: Permission denied\n"), std::string::npos) << o.out;
}

// Every other shape of the object validates too, and one the schema does
// not describe fails.
TEST(CheckJson, EveryOutcomeIsOneObjectTheSchemaDescribes) {
  // The blocks share this folder and rely on their order: the first writes and regrids the state,
  // the second still needs it whole, and the third removes u123.
  Scratch dir;
  std::vector<std::string> objects;
  {
    SCOPED_TRACE("NaN figures");
    write_state(dir.path(), nan_state());
    regrid(dir.path());
    const Outcome o = check(dir.path(), {"--json", "1", "2", "3"});
    EXPECT_EQ(o.status, 0) << o.err;
    // JSON has no NaN, so the figure is null while its key stays.
    EXPECT_TRUE(json::parse(o.out)["fields"]["MU"]["coarse"]["min"].is_null());
    objects.push_back(o.out);
  }
  {
    SCOPED_TRACE("an output that cannot be written");
    const Outcome o = check(dir.path(), {"--json", "--png", "no/such/folder/s.png", "1", "2", "3"});
    EXPECT_EQ(o.status, 3);
    const json r = json::parse(o.out);
    EXPECT_EQ(r["status"], 3);
    EXPECT_EQ(r["diagnostic"],
              "regrid2x-check: cannot write the picture no/such/folder/s.png: No such file or directory");
    objects.push_back(o.out);
  }
  {
    SCOPED_TRACE("a coarse file missing");
    fs::remove(dir / "u123");
    const Outcome o = check(dir.path(), {"--json", "1", "2", "3"});
    EXPECT_EQ(o.status, 24);
    EXPECT_EQ(o.err, diagnostic(24, "end-of-file during read", 1, dir / "u123", "regrid2x-check"));
    const json r = json::parse(o.out);
    EXPECT_EQ(r["status"], 24);
    // The message is the same on stderr and in the object, where it lacks the final newline.
    EXPECT_EQ(r["diagnostic"].get<std::string>() + "\n", o.err);
    objects.push_back(o.out);
  }
  {
    SCOPED_TRACE("a usage error, --json anywhere");
    // Two digits are one too few and the option comes after them, yet the refusal must still
    // arrive as an object.
    const Outcome o = check(dir.path(), {"1", "2", "--json"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(json::parse(o.out)["diagnostic"], "regrid2x-check: missing digits: N1 N2 N3 name the state");
    objects.push_back(o.out);
  }
  EXPECT_TRUE(valid(dir, objects));
  // The object passed just above, so the one change made to a fresh parse of it is what gets it
  // refused. This also shows that the validator does reject something.
  json wrong = json::parse(objects[0]);
  wrong["fields"]["TEMP"].erase("round_trip");
  EXPECT_FALSE(valid(dir, {wrong.dump() + "\n"})) << "a figure left out of a field read whole";
  wrong = json::parse(objects[0]);
  wrong["surprise"] = 1;
  EXPECT_FALSE(valid(dir, {wrong.dump() + "\n"})) << "a key the schema does not name";
}

}  // namespace
