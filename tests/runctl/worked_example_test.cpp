// The whole program on a caller log whose tallies are those of the worked
// example of the bulletins (Harbour Light, peak hour 15 calls, 132 calls by
// weekday and speed): the statistics log, both bulletins and the final
// screen, byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "reports/report_test_support.h"
#include "support/board.h"
#include "support/golden.h"

namespace calloscn {
namespace {

using report_test::colourLine;
using report_test::cp437Lines;
using report_test::setColours;
using testing::Config;
using testing::goldenLines;
using testing::logLine;
using testing::ProgramRun;
using testing::runProgram;
using testing::ScratchDir;
using testing::screenLines;

constexpr int kCallsByHour[24] = {3, 1, 0, 0, 0, 0, 1, 2, 4, 6, 8, 9, 10, 9, 7, 8, 9, 10, 12, 15, 14, 11, 8, 5};
constexpr int kCallsByDay[7] = {20, 18, 19, 22, 21, 17, 15};
// The configured rates and the calls at each (slots 5, 7 and 8 unused).
const char* const kSpeeds[8] = {"   300", "  2400", "  9600", " 14400", "", " 28800", "", ""};
constexpr int kCallsBySpeed[8] = {2, 10, 25, 40, 0, 55, 0, 0};

// The first week of January, Sunday first, in two centuries: 1995 and 2023
// both begin on a Sunday, so a year piece 23 must be read as 2023 (1923
// began on a Monday).
std::string dateOf(int weekday, bool twentyFirstCentury) {
  return "01-0" + std::to_string(weekday + 1) + (twentyFirstCentury ? "-23" : "-95");
}

// The hour counts add up to 152 while the weekday and speed counts add up
// to 132: the other 20 calls are counted by hour only, because their speed
// is no configured rate or 0. Those carry dates that would stop the run if
// they were read, and some names stand behind a comma, as the host writes
// "LAST, FIRST".
std::string workedExampleLog() {
  std::vector<int> hours;
  for (int h = 0; h < 24; ++h) hours.insert(hours.end(), kCallsByHour[h], h);
  std::vector<int> days;
  for (int d = 0; d < 7; ++d) days.insert(days.end(), kCallsByDay[d], d);
  std::vector<int> slots;
  for (int k = 0; k < 8; ++k) slots.insert(slots.end(), kCallsBySpeed[k], k);
  std::mt19937 random(1995);
  std::shuffle(hours.begin(), hours.end(), random);
  std::shuffle(days.begin(), days.end(), random);
  std::shuffle(slots.begin(), slots.end(), random);

  std::string log = "Spitfire caller log\r\n\r\n";
  std::size_t accepted = 0;
  std::size_t hourOnly = 0;
  for (std::size_t i = 0; i < hours.size(); ++i) {
    char hour[3];
    std::snprintf(hour, sizeof hour, "%02d", hours[i]);
    const std::string node = " " + std::to_string(1 + i % 4);
    const std::string name = i % 3 == 0 ? "SMITH, MARY" : "JOHN SMITH";
    if (i % 7 == 3 && hourOnly < hours.size() - days.size()) {
      ++hourOnly;
      const char* speed = hourOnly % 2 == 0 ? " 31200" : "     0";
      log += logLine(name, hour, "00-32-95", node, speed);
      continue;
    }
    log += logLine(name, hour, dateOf(days[accepted], i % 2 == 0), node, kSpeeds[slots[accepted]]);
    ++accepted;
    if (i % 50 == 0) log += "SYSOP logged off at the console\r\n";
  }
  EXPECT_EQ(accepted, days.size());
  EXPECT_EQ(hourOnly, 20u);
  return log;
}

std::string statisticsLog() {
  static const char* const kRates[8] = {" 300 ", " 2400 ", " 9600 ", " 14400 ", "", " 28800 ", "", ""};
  static const char* const kDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  static const char* const kHours[24] = {
      "12:00 to 1:00 AM",  " 1:00 to 2:00 AM",  " 2:00 to 3:00 AM",  " 3:00 to 4:00 AM",  " 4:00 to 5:00 AM",
      " 5:00 to 6:00 AM",  " 6:00 to 7:00 AM",  " 7:00 to 8:00 AM",  " 8:00 to 9:00 AM",  " 9:00 to 10:00 AM",
      "10:00 to 11:00 AM", "11:00 to 12:00 PM", "12:00 to 1:00 PM",  " 1:00 to 2:00 PM",  " 2:00 to 3:00 PM",
      " 3:00 to 4:00 PM",  " 4:00 to 5:00 PM",  " 5:00 to 6:00 PM",  " 6:00 to 7:00 PM",  " 7:00 to 8:00 PM",
      " 8:00 to 9:00 PM",  " 9:00 to 10:00 PM", "10:00 to 11:00 PM", "11:00 to 12:00 AM"};
  std::string text;
  for (int k = 0; k < 8; ++k) {
    if (*kRates[k] == '\0') continue;
    text += std::string(kRates[k]) + " baud calls : " + std::to_string(kCallsBySpeed[k]) + " \r\n";
  }
  for (int d = 0; d < 7; ++d) text += "Calls on " + std::string(kDays[d]) + " : " + std::to_string(kCallsByDay[d]) + " \r\n";
  for (int h = 0; h < 24; ++h) text += std::string(kHours[h]) + " : " + std::to_string(kCallsByHour[h]) + " \r\n";
  return text;
}

// The plain bulletin of the worked example as UTF-8 lines; the third holds
// the peak row and bar row 11 together.
const std::vector<std::string>& plainLines() {
  static const std::vector<std::string> lines = goldenLines("worked_example_plain.txt");
  return lines;
}

std::string plainBulletin() { return cp437Lines(plainLines()); }

// The colour bulletin with the board's colour choices 1 ... 9: role n in
// colour n. The golden file writes ‹cN› for colour string N and ‹reset› for
// the reset.
std::string colourBulletin() {
  ReportSettings colours;
  setColours(colours, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  std::string text;
  for (const std::string& line : goldenLines("worked_example_colour.txt")) {
    text += colourLine(colours, line) + "\r\n";
  }
  return text;
}

// What the console shows at the end: the colour bulletin as the command
// processor typed it, the 80-column peak row wrapping onto the next row,
// written without a terminal as plain lines without trailing blanks.
std::vector<std::string> finalScreen() {
  std::vector<std::string> rows;
  auto add = [&rows](std::string row) {
    for (std::size_t at = row.find("▓"); at != std::string::npos; at = row.find("▓", at)) row.replace(at, 3, "█");
    while (!row.empty() && row.back() == ' ') row.pop_back();
    rows.push_back(row);
  };
  for (std::size_t i = 0; i < plainLines().size(); ++i) {
    const std::string& line = plainLines()[i];
    if (i == 2) {
      // The peak row is the first 80 characters: its label, the left bar,
      // the cells, the right bar and a blank.
      const std::size_t rightBar = line.find("│", line.find("│") + 1);
      add(line.substr(0, rightBar + 4));
      add(line.substr(rightBar + 4));
    } else {
      add(line);
    }
  }
  return rows;
}

TEST(WorkedExampleTest, WholeProgramGivesTheWorkedBulletins) {
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("CALLERS.LOG", workedExampleLog());
  const ProgramRun run = runProgram(dir.path());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.errors, "");

  EXPECT_EQ(dir.read("CALLOSCN.LOG"), statisticsLog());
  EXPECT_EQ(dir.read("PLAIN.BBS"), plainBulletin());
  EXPECT_EQ(dir.read("COLOUR.BBS"), colourBulletin());
  EXPECT_EQ(screenLines(run.output), finalScreen());
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"CALLERS.LOG", "CALLOSCN.CFG", "CALLOSCN.LCK", "CALLOSCN.LOG",
                                                   "COLOUR.BBS", "PLAIN.BBS"}));
}

}  // namespace
}  // namespace calloscn
