// Each companion's table of exit statuses is the one its manual page lists.
#include "check/statuses.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "diff/statuses.h"
#include "restart/statuses.h"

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
  const std::regex entry(R"(\.TP\n\.B (\d+)\n)");
  for (auto m = std::sregex_iterator(section.begin(), section.end(), entry); m != std::sregex_iterator(); ++m) {
    statuses.insert(std::stoi((*m)[1]));
  }
  return statuses;
}

template <std::size_t N>
std::set<int> tabled(const regrid2x::ExitStatus (&table)[N]) {
  std::set<int> statuses;
  for (const auto& s : table) EXPECT_TRUE(statuses.insert(s.status).second) << "twice: " << s.status;
  return statuses;
}

TEST(ExitStatuses, EachToolsTableIsItsManualPages) {
  EXPECT_EQ(tabled(regrid2x::check::statuses), listed("regrid2x-check.1"));
  EXPECT_EQ(tabled(regrid2x::restart::statuses), listed("regrid2x-restart.1"));
  EXPECT_EQ(tabled(regrid2x::diff::statuses), listed("regrid2x-diff.1"));
}

}  // namespace
