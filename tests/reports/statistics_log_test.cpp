/*
 * Checks the text of the statistics log: a line for each baud slot with a rate above zero, then
 * seven weekday lines, then 24 hour lines. The tests put rates in a ReportSettings and counts in a
 * Tallies, call statisticsLogText and compare the result, so no file is written. One test compares
 * a whole log, a parameterised one varies only the speed lines, and the last gives every weekday
 * and hour its own count to prove the order. Rates and counts are matched by slot index,
 * callsByBaud[i] being the count for baudRates[i].
 */
#include "reports/statistics_log.h"

#include <gtest/gtest.h>

#include "report_test_support.h"

namespace calloscn {
namespace {

using report_test::cp437Lines;

// The lines of the worked rendering: 2400 baud with 15 calls, 20 calls on
// Sundays, 3 calls in hour 0 and 12 in hour 21, everything else 0.
TEST(StatisticsLog, RendersTheWorkedLinesAndEveryLabel) {
  ReportSettings settings;
  // Only slot 0 has a rate, so the other seven slots must add nothing and the log has 1 + 7 + 24 =
  // 32 lines.
  settings.baudRates = {2400, 0, 0, 0, 0, 0, 0, 0};
  Tallies tallies;
  tallies.callsByBaud[0] = 15;
  // Weekdays are indexed from 0 for Sunday and hours from 0 for midnight, so hour 21 belongs to
  // the line " 9:00 to 10:00 PM" (21 - 12 = 9).
  tallies.callsByDay[0] = 20;
  tallies.callsByHour[0] = 3;
  tallies.callsByHour[21] = 12;
  // Comparing one joined string covers the order of the lines and their CR LF ends as well as the
  // words. The blank after each count is part of the format.
  EXPECT_EQ(statisticsLogText(settings, tallies), cp437Lines({
                                                      " 2400  baud calls : 15 ",
                                                      "Calls on Sunday : 20 ",
                                                      "Calls on Monday : 0 ",
                                                      "Calls on Tuesday : 0 ",
                                                      "Calls on Wednesday : 0 ",
                                                      "Calls on Thursday : 0 ",
                                                      "Calls on Friday : 0 ",
                                                      "Calls on Saturday : 0 ",
                                                      "12:00 to 1:00 AM : 3 ",
                                                      " 1:00 to 2:00 AM : 0 ",
                                                      " 2:00 to 3:00 AM : 0 ",
                                                      " 3:00 to 4:00 AM : 0 ",
                                                      " 4:00 to 5:00 AM : 0 ",
                                                      " 5:00 to 6:00 AM : 0 ",
                                                      " 6:00 to 7:00 AM : 0 ",
                                                      " 7:00 to 8:00 AM : 0 ",
                                                      " 8:00 to 9:00 AM : 0 ",
                                                      " 9:00 to 10:00 AM : 0 ",
                                                      "10:00 to 11:00 AM : 0 ",
                                                      "11:00 to 12:00 PM : 0 ",
                                                      "12:00 to 1:00 PM : 0 ",
                                                      " 1:00 to 2:00 PM : 0 ",
                                                      " 2:00 to 3:00 PM : 0 ",
                                                      " 3:00 to 4:00 PM : 0 ",
                                                      " 4:00 to 5:00 PM : 0 ",
                                                      " 5:00 to 6:00 PM : 0 ",
                                                      " 6:00 to 7:00 PM : 0 ",
                                                      " 7:00 to 8:00 PM : 0 ",
                                                      " 8:00 to 9:00 PM : 0 ",
                                                      " 9:00 to 10:00 PM : 12 ",
                                                      "10:00 to 11:00 PM : 0 ",
                                                      "11:00 to 12:00 AM : 0 ",
                                                  }));
}

// One set of slots and the speed lines it must give. Entry i of calls belongs to entry i of rates,
// also where the rate is unused.
struct SpeedLinesCase {
  const char* name;
  std::array<float, 8> rates;
  std::array<std::int64_t, 8> calls;
  std::vector<std::string> speedLines;  // the lines before the weekday lines
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of SpeedLinesCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const SpeedLinesCase& c, std::ostream* os) { *os << c.name; }

class StatisticsLogSpeedLines : public testing::TestWithParam<SpeedLinesCase> {};

TEST_P(StatisticsLogSpeedLines, WritesOneLinePerSlotAboveZero) {
  const SpeedLinesCase& c = GetParam();
  ReportSettings settings;
  settings.baudRates = c.rates;
  Tallies tallies;
  tallies.callsByBaud = c.calls;
  const std::vector<std::string> lines = report_test::splitLines(statisticsLogText(settings, tallies));
  // The 31 lines are 7 weekdays and 24 hours, which are there whatever the speeds. The check has
  // to be an ASSERT because the lines below index by this size.
  ASSERT_EQ(lines.size(), c.speedLines.size() + 31);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + c.speedLines.size()), c.speedLines);
  // The weekday lines must begin directly after the last speed line, at index 0 when there is
  // none.
  EXPECT_EQ(lines[c.speedLines.size()], "Calls on Sunday : 0 ");
  EXPECT_EQ(lines.back(), "11:00 to 12:00 AM : 0 ");
}

// The first case has 4 calls in a slot with rate -300 and still expects no line: the rate decides,
// not the count. The function at the end turns each name into part of the test's name, so names
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatisticsLogSpeedLines,
    testing::Values(
        SpeedLinesCase{"NoSpeedAboveZero", {0, 0, -300, 0, 0, 0, 0, 0}, {0, 0, 4, 0, 0, 0, 0, 0}, {}},
        // No caller entries at all: the configured speeds still get their lines.
        SpeedLinesCase{"NoCalls",
                       {300, 2400, 9600, 14400, 0, 28800, 0, 0},
                       {},
                       {" 300  baud calls : 0 ", " 2400  baud calls : 0 ", " 9600  baud calls : 0 ",
                        " 14400  baud calls : 0 ", " 28800  baud calls : 0 "}},
        // Unused and negative slots are left out; the others keep their order.
        SpeedLinesCase{"ZeroAndNegativeRatesLeftOut",
                       {0, 1200, -2400, 300, 0, 0, 0, 9600},
                       {5, 6, 7, 8, 9, 10, 11, 12},
                       {" 1200  baud calls : 6 ", " 300  baud calls : 8 ", " 9600  baud calls : 12 "}},
        SpeedLinesCase{"SameRateInTwoSlots",
                       {2400, 2400, 0, 0, 0, 0, 0, 0},
                       {10, 3, 0, 0, 0, 0, 0, 0},
                       {" 2400  baud calls : 10 ", " 2400  baud calls : 3 "}},
        SpeedLinesCase{"FractionalAndWideRates",
                       {1200.5f, 115200, 0, 0, 0, 0, 0, 0},
                       {1, 2, 0, 0, 0, 0, 0, 0},
                       {" 1200.5  baud calls : 1 ", " 115200  baud calls : 2 "}},
        // Counts are 64 bits wide and written in full.
        SpeedLinesCase{"LargeCountsInFull",
                       {2400, 9600, 0, 0, 0, 0, 0, 0},
                       {32767, 4000000000LL, 0, 0, 0, 0, 0, 0},
                       {" 2400  baud calls : 32767 ", " 9600  baud calls : 4000000000 "}}),
    [](const testing::TestParamInfo<SpeedLinesCase>& info) { return std::string(info.param.name); });

TEST(StatisticsLog, WeekdayAndHourCountsInOrder) {
  ReportSettings settings;
  Tallies tallies;
  // Every count is different, so two swapped lines would show. Wednesday, for example, is day 3
  // and gets 3 * 100 + 1 = 301; the hour counts start at 40000, more than a signed 16-bit number
  // holds.
  for (std::size_t day = 0; day < 7; ++day) tallies.callsByDay[day] = static_cast<std::int64_t>(day) * 100 + 1;
  for (std::size_t hour = 0; hour < 24; ++hour) tallies.callsByHour[hour] = static_cast<std::int64_t>(hour) + 40000;
  const std::vector<std::string> lines = report_test::splitLines(statisticsLogText(settings, tallies));
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[0], "Calls on Sunday : 1 ");
  EXPECT_EQ(lines[3], "Calls on Wednesday : 301 ");
  EXPECT_EQ(lines[6], "Calls on Saturday : 601 ");
  EXPECT_EQ(lines[7], "12:00 to 1:00 AM : 40000 ");
  EXPECT_EQ(lines[16], " 9:00 to 10:00 AM : 40009 ");
  EXPECT_EQ(lines[19], "12:00 to 1:00 PM : 40012 ");
  EXPECT_EQ(lines[30], "11:00 to 12:00 AM : 40023 ");
}

}  // namespace
}  // namespace calloscn
