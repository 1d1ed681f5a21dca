// Each companion's table of exit statuses is the one its manual page lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "campaign/statuses.h"
#include "check/statuses.h"
#include "coarsen/statuses.h"
#include "diff/statuses.h"
#include "export/statuses.h"
#include "job/statuses.h"
#include "refine/statuses.h"
#include "report/readerfault.h"
#include "restart/statuses.h"
#include "support/runner.h"

namespace {

// The statuses that the page's EXIT STATUS section lists, one ".TP" and
// ".B N" each.
std::set<int> listed(const std::string& page) {
  std::ifstream in(std::string(REGRID2X_SOURCE_DIR) + "/man/" + page);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  const auto start = all.find(".SH EXIT STATUS");
  EXPECT_NE(start, std::string::npos) << page;
  const auto end = all.find(".SH", start + 1);
  const std::string section = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
  std::set<int> statuses;
  const std::string entry = ".TP\n.B ";
  for (auto at = section.find(entry); at != std::string::npos; at = section.find(entry, at + 1)) {
    const std::size_t from = at + entry.size(), to = section.find_first_not_of("0123456789", from);
    if (to > from && to != std::string::npos && section[to] == '\n') {
      statuses.insert(std::stoi(section.substr(from, to - from)));
    }
  }
  return statuses;
}

template <std::size_t N>
std::set<int> tabled(const regrid2x::ExitStatus (&table)[N]) {
  std::set<int> statuses;
  for (const auto& s : table) EXPECT_TRUE(statuses.insert(s.status).second) << "twice: " << s.status;
  return statuses;
}

// The statuses that a tool's --help lists in its "Exit status:" paragraph,
// each after ": " or "; ", before the text that follows the table.
std::set<int> helped(const char* tool) {
  const testing_support::Outcome help = testing_support::run_in(".", {tool, "--help"}, std::nullopt);
  EXPECT_EQ(help.status, 0) << tool;
  std::string paragraph = help.out.substr(std::min(help.out.find("Exit status:"), help.out.size()));
  std::replace(paragraph.begin(), paragraph.end(), '\n', ' ');
  std::set<int> statuses;
  for (std::size_t at = 0; at + 2 < paragraph.size(); ++at) {
    if ((paragraph[at] != ':' && paragraph[at] != ';') || paragraph[at + 1] != ' ') continue;
    const std::size_t from = at + 2, to = paragraph.find_first_not_of("0123456789", from);
    if (to == from || to == std::string::npos || paragraph[to] != ' ') continue;
    const std::string next = paragraph.substr(to + 1, 4);
    if (next.rfind("and", 0) == 0 || next.rfind("come", 0) == 0) continue;  // "2 and 3", "2 come before"
    statuses.insert(std::stoi(paragraph.substr(from, to - from)));
  }
  return statuses;
}

TEST(ExitStatuses, EachToolsTableIsItsManualPagesAndItsHelp) {
  const struct {
    std::set<int> table;
    const char* page;
    const char* tool;
  } tools[] = {
      {tabled(regrid2x::check::statuses), "regrid2x-check.1", REGRID2X_CHECK_EXE},
      {tabled(regrid2x::restart::statuses), "regrid2x-restart.1", REGRID2X_RESTART_EXE},
      {tabled(regrid2x::refine::statuses), "regrid2x-refine.1", REGRID2X_REFINE_EXE},
      {tabled(regrid2x::coarsen::statuses), "regrid2x-coarsen.1", REGRID2X_COARSEN_EXE},
      {tabled(regrid2x::diff::statuses), "regrid2x-diff.1", REGRID2X_DIFF_EXE},
      {tabled(regrid2x::exporter::statuses), "regrid2x-export.1", REGRID2X_EXPORT_EXE},
      {tabled(regrid2x::job::statuses), "regrid2x-job.1", REGRID2X_JOB_EXE},
      {tabled(regrid2x::campaign::statuses), "regrid2x-campaign.1", REGRID2X_CAMPAIGN_EXE},
  };
  for (const auto& t : tools) {
    EXPECT_EQ(t.table, listed(t.page)) << t.page;
    EXPECT_EQ(t.table, helped(t.tool)) << t.tool;
  }
}

// A reader's failure, while the adapter lives, is thrown with regrid2x's
// own diagnostic and status and the errno it failed with; nested adapters
// give the hook back as it was.
TEST(ReaderFaults, AreThrownWithRegrid2xsDiagnosticUnchanged) {
  using namespace regrid2x;
  const ReaderFaultsThrown outer;
  {
    const ReaderFaultsThrown inner;
    errno = EIO;
    try {
      fail(Error::ReadError, coarse_unit, "/data/u123");
      FAIL() << "fail() returned";
    } catch (const ReaderFault& f) {
      EXPECT_EQ(f.status, 39);
      EXPECT_EQ(f.error, Error::ReadError);
      EXPECT_EQ(f.system_error, EIO);
      EXPECT_TRUE(f.regrid2x_own);
      EXPECT_EQ(f.diagnostic, diagnostic_of(Error::ReadError, coarse_unit, "/data/u123"));
      EXPECT_EQ(f.diagnostic, "regrid2x: severe (39): error during read, unit 1, file /data/u123\n");
    }
  }
  EXPECT_THROW(fail(Error::NoMemory), ReaderFault);
}

}  // namespace
