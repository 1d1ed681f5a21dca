// A campaign summed up: each state of its list counted once, by the answer
// its own job handed back or by its job's row, and after a Slurm array by
// the answers of its list alone.
#include "campaign/summary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "campaign/joblog.h"

namespace {

using namespace regrid2x::campaign;
using regrid2x::json;

TEST(Summary, EachStateCountedOnceByItsAnswerOrItsRow) {
  const std::vector<ListedState> states = {{"a", "001"}, {"a", "002"}, {"b", "001"},
                                           {"b", "002"}, {"c", "003"}, {"c", "004"}};
  const std::vector<std::optional<json>> answers = {
      json{{"identical", true}},
      json{{"identical", false}},
      json{{"status", 24}, {"diagnostic", "regrid2x: severe (24): ..."}},
      json{{"status", 8}, {"not_run", "b/f  2hr is a symbolic link (to ../x)"}},
      std::nullopt,
      std::nullopt,
  };
  // Seq 5 timed out (Exitval -1); 6 has no row.
  const std::string log =
      "Seq\tHost\tStarttime\tJobRuntime\tSend\tReceive\tExitval\tSignal\tCommand\n"
      "5\t:\t0\t1\t0\t0\t-1\t15\tjob\n";
  const Summary s = summed_up(states, answers, rows_of(log, states.size()));
  EXPECT_EQ(s.states, 6u);
  EXPECT_EQ(s.identical, 1u);
  EXPECT_EQ(s.different, 1u);
  ASSERT_EQ(s.failed.size(), 4u);
  EXPECT_EQ(s.failed[0].reason, "status 24");
  EXPECT_EQ(s.failed[1].reason, "not run: b/f  2hr is a symbolic link (to ../x)");
  EXPECT_EQ(s.failed[2].reason, "timed out");
  EXPECT_EQ(s.failed[3].reason, "no answer");
  EXPECT_EQ(status_of(s), 4);

  // The failed run again: the others stay as they were counted.
  const Summary again =
      summed_again(s, {json{{"identical", true}}, std::nullopt, json{{"identical", false}}, std::nullopt}, {});
  EXPECT_EQ(again.identical, 2u);
  EXPECT_EQ(again.different, 2u);
  ASSERT_EQ(again.failed.size(), 2u);
  EXPECT_EQ(again.failed[0].index, 4u);
  EXPECT_EQ(again.failed[1].index, 6u);
  // campaign.json and back.
  const Summary back = summary_of(summary_object(again, states), states);
  EXPECT_EQ(back.identical, 2u);
  EXPECT_EQ(back.failed.size(), 2u);
  EXPECT_EQ(summary_line(back), "6 states: 2 identical, 2 different, 2 failed (campaign.json)\n");
}

}  // namespace
