// The whole program on a busy board: 130000 calls, a peak hour of 23456,
// weekday counts above 10000, a slot with 110000 calls and six-digit rates in
// both speed rows, four of them in the first. Every line of both bulletins
// must fit a caller's 80-column screen: at most 79 columns, the peak row 80
// with bar row 11 continuing the same file line.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "reports/report_test_support.h"
#include "support/board.h"

namespace calloscn {
namespace {

using report_test::cp437;
using report_test::splitLines;
using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::runProgram;
using testing::ScratchDir;
using testing::screenLines;

constexpr int kCallsByHour[24] = {2000, 1000, 500,  300,  200,  300,  800,   1500,  3000,  4000, 5000, 5500,
                                  6000, 5800, 5200, 5000, 5500, 6500, 8000, 12000, 23456, 11000, 9000, 8444};
constexpr int kCallsByDay[7] = {12345, 23456, 9999, 34567, 10000, 20000, 19633};
const char* const kRates[8] = {"115200", "230400", "460800", "921600", "153600", "307200", "614400", "1200.5"};
constexpr int kCallsBySpeed[8] = {110000, 12345, 5000, 2000, 600, 50, 0, 5};

// The calls in shuffled order, each with its hour, weekday (the first week
// of January 1995, which began on a Sunday) and speed.
std::string busyLog() {
  std::vector<int> hours, days, slots;
  for (int h = 0; h < 24; ++h) hours.insert(hours.end(), kCallsByHour[h], h);
  for (int d = 0; d < 7; ++d) days.insert(days.end(), kCallsByDay[d], d);
  for (int k = 0; k < 8; ++k) slots.insert(slots.end(), kCallsBySpeed[k], k);
  EXPECT_EQ(hours.size(), 130000u);
  EXPECT_EQ(days.size(), 130000u);
  EXPECT_EQ(slots.size(), 130000u);
  std::mt19937 random(2400);
  std::shuffle(hours.begin(), hours.end(), random);
  std::shuffle(days.begin(), days.end(), random);
  std::shuffle(slots.begin(), slots.end(), random);
  std::string log;
  log.reserve(hours.size() * 76);
  for (std::size_t i = 0; i < hours.size(); ++i) {
    const char hour[] = {static_cast<char>('0' + hours[i] / 10), static_cast<char>('0' + hours[i] % 10), '\0'};
    const std::string date = "01-0" + std::to_string(days[i] + 1) + "-95";
    log += logLine("JOHN SMITH", hour, date, " " + std::to_string(1 + i % 4), kRates[slots[i]]);
  }
  return log;
}

// The columns a bulletin line takes on a caller's screen: every byte but
// the colour sequences (ESC [ ... m).
std::size_t columns(const std::string& line) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '\x1b') {
      at = line.find('m', at);
      if (at == std::string::npos) return line.size();
      continue;
    }
    ++count;
  }
  return count;
}

std::string withoutColourSequences(const std::string& line) {
  std::string plain;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '\x1b') {
      at = line.find('m', at);
      if (at == std::string::npos) break;
      continue;
    }
    plain += line[at] == '\xDB' ? '\xB2' : line[at];
  }
  return plain;
}

// A graph row whose only block is hour 20's.
const std::string kHour20Only = "│ " + std::string(60, ' ') + "▓  " + std::string(9, ' ') + "│";

void expectBusyBulletin(const std::vector<std::string>& lines, const char* which) {
  ASSERT_EQ(lines.size(), 21u) << which;
  // The peak row is 80 columns, ending in a blank; bar row 11 continues it.
  EXPECT_EQ(lines[2], cp437(" 23k" + kHour20Only + " " + "    " + kHour20Only)) << which;
  EXPECT_EQ(lines[3], cp437("    " + kHour20Only)) << which;
  // The label column: the peak row, then bar rows 11 ... 0.
  const std::vector<std::string> labels = {" 23k", "    ", "    ", "    ", "    ", " 15k", "    ",
                                           "    ", "    ", "    ", "7975", "    ", "    "};
  std::vector<std::string> rows = {lines[2].substr(0, 80), lines[2].substr(80)};
  rows.insert(rows.end(), lines.begin() + 3, lines.begin() + 14);
  ASSERT_EQ(rows.size(), labels.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].substr(0, 4), labels[i]) << which << " graph row " << i;
    EXPECT_EQ(rows[i][4], '\xB3') << which << " graph row " << i;
    EXPECT_EQ(rows[i][78], '\xB3') << which << " graph row " << i;
  }
  EXPECT_EQ(lines[1].substr(0, 5), cp437("    ┌")) << which;
  EXPECT_EQ(lines[14].substr(0, 5), cp437("    ╘")) << which;
  EXPECT_EQ(lines[15], "     12  1  2  3  4  5  6  7  8  9  10 11 12 1  2  3  4  5  6  7  8  9  10 11") << which;
  EXPECT_EQ(lines[17], "     Harbour Light Time useage from: 130000  Calls reflected in this log") << which;
  EXPECT_EQ(lines[18], cp437("     ■ Sun:12345 Mon:23456 Tue: 9999 Wed:34567 Thu:10000 Fri:20000 Sat:19633 ■ "))
      << which;
  // Four six-digit rates do not fit the first row whole; the second has
  // one column more to spare and holds them.
  EXPECT_EQ(lines[19], "      115k Baud: 110k   230k Baud:12345   460k Baud: 5000   921k Baud: 2000 ") << which;
  EXPECT_EQ(lines[20], "     153600 Baud: 600   307200 Baud: 50    614400 Baud: 0     1200.5 Baud: 5   ") << which;
}

TEST(BusyBoardTest, BothBulletinsFitEightyColumns) {
  ScratchDir dir;
  Config config;
  config.baudRates.assign(std::begin(kRates), std::end(kRates));
  dir.write("CALLOSCN.CFG", config.text());
  dir.write("CALLERS.LOG", busyLog());
  const ProgramRun run = runProgram(dir.path());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.errors, "");

  const std::vector<std::string> plain = splitLines(dir.read("PLAIN.BBS"));
  const std::vector<std::string> colour = splitLines(dir.read("COLOUR.BBS"));
  ASSERT_EQ(plain.size(), 21u);
  ASSERT_EQ(colour.size(), 21u);
  EXPECT_EQ(plain[2].size(), 80u + 79u);
  EXPECT_EQ(columns(colour[2]), 80u + 79u);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (i == 2) continue;
    EXPECT_LE(plain[i].size(), 79u) << "plain line " << i;
    EXPECT_LE(columns(colour[i]), 79u) << "colour line " << i;
  }
  expectBusyBulletin(plain, "plain");
  std::vector<std::string> colourWithoutSequences;
  for (const std::string& line : colour) colourWithoutSequences.push_back(withoutColourSequences(line));
  expectBusyBulletin(colourWithoutSequences, "colour");

  // The final screen shows the colour bulletin: only the peak row reaches
  // column 80 and wraps, so the bulletin takes 22 rows with the frame
  // straight in columns 5 and 79.
  const std::vector<std::string> screen = screenLines(run.output);
  ASSERT_GE(screen.size(), 22u) << run.output;
  EXPECT_EQ(screen[2], " 23k│" + std::string(61, ' ') + "█" + std::string(11, ' ') + "│");
  EXPECT_EQ(screen[3], "    │" + std::string(61, ' ') + "█" + std::string(11, ' ') + "│");
  EXPECT_EQ(screen[7].substr(0, 8), " 15k│ ");
  EXPECT_EQ(screen[12].substr(0, 8), "7975│ ");
  EXPECT_EQ(screen[20], "      115k Baud: 110k   230k Baud:12345   460k Baud: 5000   921k Baud: 2000");
  EXPECT_EQ(screen[21], "     153600 Baud: 600   307200 Baud: 50    614400 Baud: 0     1200.5 Baud: 5");
}

}  // namespace
}  // namespace calloscn
