/*
 * Checks the pieces behind the date window options: reading the option values, finding the first
 * day of a span, and building the filter that decides which days count. Days travel between them
 * as one number, year times 10000 plus month times 100 plus day, so later days compare greater and
 * 0 can stand for no day.
 */
#include "runctl/date_window.h"

#include <gtest/gtest.h>

#include <string>

namespace calloscn {
namespace {

// 2024-03-15 becomes 20240315, and year 1 gives 10101 because leading zeros vanish. The message
// must be filled exactly when the value is refused.
TEST(DateWindowTest, DateValues) {
  struct {
    const char* text;
    CalendarDay day;  // 0: refused
  } const cases[] = {
      {"2024-03-15", 20240315}, {"2000-02-29", 20000229}, {"1969-01-01", 19690101}, {"0001-01-01", 10101},
      {"9999-12-31", 99991231}, {"2024-13-01", 0},        {"2024-00-10", 0},        {"2024-04-31", 0},
      {"2023-02-29", 0},        {"2024-2-1", 0},          {"24-02-01", 0},          {"2024/02/01", 0},
      {"2024-02-01 ", 0},       {"+024-02-01", 0},        {"2024-0x-01", 0},        {"", 0},
      {"0000-01-01", 0},
  };
  for (const auto& c : cases) {
    std::string wrong;
    const std::optional<CalendarDay> day = readDateValue("--since", c.text, &wrong);
    EXPECT_EQ(day.value_or(0), c.day) << c.text;
    EXPECT_EQ(wrong.empty(), c.day != 0) << c.text << ": " << wrong;
  }
}

TEST(DateWindowTest, DaysValues) {
  struct {
    const char* text;
    std::int64_t days;  // 0: refused
  } const cases[] = {
      {"1", 1}, {"30", 30}, {"007", 7}, {"0", 0}, {"-3", 0}, {"+3", 0}, {"3.0", 0}, {"1e3", 0}, {"", 0}, {" 3", 0},
  };
  for (const auto& c : cases) {
    std::string wrong;
    const std::optional<std::int64_t> days = readDaysValue("--days", c.text, &wrong);
    // 0 can stand for a refusal because 0 days is itself refused.
    EXPECT_EQ(days.value_or(0), c.days) << c.text;
    EXPECT_EQ(wrong.empty(), c.days != 0) << c.text;
  }
  std::string wrong;
  // These 23 digits exceed 64 bits, yet the value is accepted as a very large count instead of
  // being refused.
  EXPECT_GE(readDaysValue("--days", "99999999999999999999999", &wrong).value_or(0), 1'000'000'000);
}

// The N days that end on a day, that day among them: back over month
// ends, leap days and years.
TEST(DateWindowTest, TheFirstOfTheLastDays) {
  // Sixteen days ending 15 March 2024 are 15 in March and 29 February. The year 2100 has no leap
  // day, so 1 March steps back to 28 February. A billion days would pass year 1, so the result
  // stops at 10101.
  struct {
    CalendarDay last;
    std::int64_t days;
    CalendarDay first;
  } const cases[] = {
      {20240315, 1, 20240315}, {20240315, 15, 20240301}, {20240315, 16, 20240229}, {20230315, 16, 20230228},
      {20000101, 1, 20000101}, {20000101, 2, 19991231},  {20000301, 2, 20000229},  {21000301, 2, 21000228},
      {20240101, 366, 20230101}, {20250101, 366, 20240102}, {20240315, 1'000'000'000, 10101},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(firstOfDaysEnding(c.last, c.days), c.first) << c.last << " " << c.days;
  }
}

TEST(DateWindowTest, TheFilterOfAWindow) {
  const EntryFilter none = entryFilterOf(std::nullopt, std::nullopt, false);
  EXPECT_FALSE(none.active());
  EXPECT_TRUE(none.holds(0));
  // Leaving out bad entries makes the filter active even without a window, but it still holds day
  // 0, since no date bound applies.
  const EntryFilter skipping = entryFilterOf(std::nullopt, std::nullopt, true);
  EXPECT_TRUE(skipping.active());
  EXPECT_TRUE(skipping.holds(0));
  const EntryFilter since = entryFilterOf(20000101, std::nullopt, false);
  EXPECT_FALSE(since.holds(19991231));
  EXPECT_TRUE(since.holds(20000101));
  EXPECT_TRUE(since.holds(99991231));
  const EntryFilter until = entryFilterOf(std::nullopt, 19991231, false);
  EXPECT_FALSE(until.holds(0)) << "an entry that names no day is outside every window";
  EXPECT_TRUE(until.holds(10101));
  EXPECT_TRUE(until.holds(19991231));
  EXPECT_FALSE(until.holds(20000101));
}

TEST(DateWindowTest, DatesAreWrittenAsTheyAreGiven) {
  // The year is padded back to four digits.
  EXPECT_EQ(dateText(20000229), "2000-02-29");
  EXPECT_EQ(dateText(10101), "0001-01-01");
}

}  // namespace
}  // namespace calloscn
