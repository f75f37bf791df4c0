#include "runctl/filter_facts.h"

#include <gtest/gtest.h>

namespace calloscn {
namespace {

TEST(FilterFactsTest, TheWindowAsTheCommandLineGaveIt) {
  EXPECT_FALSE(jsonWindowOf(RunOptions{}).has_value());
  RunOptions both;
  both.since = 19991231;
  both.until = 20000229;
  const std::optional<JsonWindow> window = jsonWindowOf(both);
  ASSERT_TRUE(window.has_value());
  ASSERT_TRUE(window->since.has_value());
  ASSERT_TRUE(window->until.has_value());
  EXPECT_EQ(window->since->year, 1999);
  EXPECT_EQ(window->since->month, 12);
  EXPECT_EQ(window->since->day, 31);
  EXPECT_EQ(window->until->year, 2000);
  EXPECT_EQ(window->until->month, 2);
  EXPECT_EQ(window->until->day, 29);
  RunOptions untilOnly;
  untilOnly.until = 10101;
  const std::optional<JsonWindow> open = jsonWindowOf(untilOnly);
  ASSERT_TRUE(open.has_value());
  EXPECT_FALSE(open->since.has_value());
  ASSERT_TRUE(open->until.has_value());
  EXPECT_EQ(open->until->year, 1);
}

TEST(FilterFactsTest, TheSkippedEntriesInTheirOrder) {
  LeftOutEntries left;
  left.badEntries = 3;
  const struct {
    std::uint64_t line;
    ScanFault::Field field;
    bool cut;
  } kept[] = {{4, ScanFault::Field::node, false}, {9, ScanFault::Field::month, true}, {11, ScanFault::Field::day, false}};
  for (const auto& k : kept) {
    ScanFault f;
    f.kind = ScanFault::Kind::entry;
    f.field = k.field;
    f.place.line = k.line;
    f.place.text = "around the marker";
    f.place.lineText = "entry of line " + std::to_string(k.line);
    f.place.lineCut = k.cut;
    left.bad.push_back(f);
  }
  const std::vector<JsonSkippedEntry> skipped = jsonSkippedOf(left);
  ASSERT_EQ(skipped.size(), 3u);
  EXPECT_EQ(skipped[0].line, 4);
  EXPECT_EQ(skipped[0].reason, "node");
  EXPECT_EQ(skipped[0].text, "entry of line 4");
  EXPECT_FALSE(skipped[0].cut);
  EXPECT_EQ(skipped[1].line, 9);
  EXPECT_EQ(skipped[1].reason, "month");
  EXPECT_EQ(skipped[1].text, "entry of line 9");
  EXPECT_TRUE(skipped[1].cut);
  EXPECT_EQ(skipped[2].line, 11);
  EXPECT_EQ(skipped[2].reason, "day");
  EXPECT_TRUE(jsonSkippedOf(LeftOutEntries{}).empty());
}

}  // namespace
}  // namespace calloscn
