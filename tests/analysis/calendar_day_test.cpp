/*
 * Checks the conversions of a day held as year * 10000 + month * 100 + day, where 0 means no such
 * date: from a full year, from a two-digit year piece, and to and from a count of days. The first
 * two tests run tables of edge cases. The third also walks more than a hundred years day by day,
 * to cover the days between its table's entries.
 */
#include "analysis/calendar_day.h"

#include <gtest/gtest.h>

namespace calloscn {
namespace {

TEST(CalendarDayTest, DaysOfTheCalendar) {
  // 1900 and 2100 divide by 100 but not by 400, so their 29 February is expected as 0, while 2000
  // and 2400 keep theirs.
  struct {
    int year, month, day;
    CalendarDay expected;
  } const cases[] = {
      {2024, 2, 29, 20240229}, {2023, 2, 29, 0},        {2000, 2, 29, 20000229}, {1900, 2, 29, 0},
      {2100, 2, 29, 0},        {2400, 2, 29, 24000229}, {2024, 4, 30, 20240430}, {2024, 4, 31, 0},
      {2024, 6, 31, 0},        {2024, 9, 31, 0},        {2024, 11, 31, 0},       {2024, 12, 31, 20241231},
      {2024, 13, 1, 0},        {2024, 0, 1, 0},         {2024, 1, 0, 0},         {2024, 1, 32, 0},
      {1, 1, 1, 10101},        {0, 1, 1, 0},            {9999, 12, 31, 99991231}, {10000, 1, 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(calendarDayOf(c.year, c.month, c.day), c.expected) << c.year << "-" << c.month << "-" << c.day;
  }
}

// An entry's two-digit year: 00 ... 68 are 2000 ... 2068, 69 ... 99 are
// 1969 ... 1999; any piece that is not blanks and digits is -1 here.
TEST(CalendarDayTest, DaysOfAnEntrysDatePieces) {
  struct {
    int month, day, yearPiece;
    CalendarDay expected;
  } const cases[] = {
      {12, 31, 99, 19991231}, {1, 1, 0, 20000101},  {2, 29, 0, 20000229}, {2, 29, 1, 0},
      {12, 31, 68, 20681231}, {1, 1, 69, 19690101}, {6, 15, 95, 19950615}, {4, 31, 1, 0},
      {13, 5, 0, 0},          {-1, 5, 0, 0},        {5, -1, 0, 0},         {5, 5, -1, 0},
      {5, 5, 100, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dayOfDatePieces(c.month, c.day, c.yearPiece), c.expected)
        << c.month << "-" << c.day << "-" << c.yearPiece;
  }
}

TEST(CalendarDayTest, DayNumbersCountFromTheFirstOfJanuary1970) {
  // 10957 is 30 years of 365 days plus the 7 leap days from 1972 to 1996.
  struct {
    CalendarDay day;
    std::int64_t number;
  } const cases[] = {
      {19700101, 0},     {19691231, -1},    {20000101, 10957}, {20000229, 11016}, {20000301, 11017},
      {20240315, 19797}, {20681231, 36159}, {10101, -719162},  {99991231, 2932896},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dayNumberOf(c.day), c.number) << c.day;
    EXPECT_EQ(calendarDayOfNumber(c.number), c.day) << c.number;
  }
  // Every day from 1968 to 2070 follows the one before.
  for (std::int64_t n = dayNumberOf(19680101); n < dayNumberOf(20701231); ++n) {
    const CalendarDay day = calendarDayOfNumber(n);
    // The divisions take 20240315 apart into 2024, 3 and 15. ASSERT ends the test at the first bad
    // day, where EXPECT could report thousands.
    ASSERT_NE(calendarDayOf(day / 10000, day / 100 % 100, day % 100), 0) << n;
    ASSERT_EQ(dayNumberOf(day), n);
    ASSERT_LT(day, calendarDayOfNumber(n + 1));
  }
}

}  // namespace
}  // namespace calloscn
