// The steps of one caller entry run in a fixed order: the hour is read and
// counted, the node is read and checked, the speed is read, and only for a
// configured speed the date is read (month, day, year) and then checked. A
// failure while a piece is read, and a stop, therefore come at that step:
// which one ends the run tells the order.

#include <gtest/gtest.h>

#include <string>

#include "support/board.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::runProgram;
using testing::ScratchDir;

struct StepCase {
  const char* what;
  std::string hour, date, node, speed;
  int status;
};

// The configuration counts nodes up to 4 at 300, 2400, 9600, 14400 and 28800.
const StepCase kCases[] = {
    {"a plain entry", "10", "12-25-95", " 1", "  2400", 0},
    {"a % in the hour piece, node too high: the hour comes first", "%1", "12-25-95", " 9", "  2400", 13},
    {"a % in the node piece", "10", "12-25-95", "%1", "  2400", 13},
    {"node too high, a % in the speed piece: the node check comes first", "10", "12-25-95", " 9", "%     ", 1},
    {"node too high, a speed beyond the single range", "10", "12-25-95", " 9", "9E99  ", 1},
    {"a speed beyond the single range, month 00: the speed comes first", "10", "00-25-95", " 1", "9E99  ", 6},
    {"a % in the speed piece, month 00", "10", "00-25-95", " 1", "%     ", 13},
    {"speed 0: the date is never read", "10", "%1-%1-%1", " 1", "     0", 0},
    {"a speed no slot holds: the date is never read", "10", "00-32-95", " 1", " 31200", 0},
    {"a % in the month piece", "10", "%1-25-95", " 1", "  2400", 13},
    {"month 00, a % in the day piece: all three pieces are read before the check", "10", "00-%1-95", " 1", "  2400",
     13},
    {"day 32, a % in the year piece", "10", "01-32-%1", " 1", "  2400", 13},
    {"month 00", "10", "00-25-95", " 1", "  2400", 20},
    {"day 32", "10", "01-32-95", " 1", "  2400", 20},
    {"day 31 of month 13 is taken", "10", "13-31-95", " 1", "  2400", 0},
    {"hour 24 is skipped at the hour counter only", "24", "01-01-95", " 1", "  2400", 0},
};

TEST(EntryStepsTest, TheStepThatEndsTheRun) {
  for (const StepCase& c : kCases) {
    ScratchDir dir;
    dir.write("CALLOSCN.CFG", Config{}.text());
    dir.write("CALLERS.LOG", logLine("JOHN SMITH", "01", "01-01-95", " 1", "  2400") +
                                 logLine("MARY JONES", c.hour, c.date, c.node, c.speed));
    const ProgramRun run = runProgram(dir.path());
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.output;
    if (c.status == 6 || c.status == 13) {
      // The failure report stands on the row below the progress line, which
      // already shows the second caller.
      const std::string message = c.status == 6 ? "Overflow" : "Type mismatch";
      EXPECT_NE(run.output.find(" Processing Caller: 2\n" + message + " in line No line number in module CALLOSCN"),
                std::string::npos)
          << c.what << "\n"
          << run.output;
    }
    EXPECT_EQ(dir.exists("CALLOSCN.LOG"), c.status == 0) << c.what;
  }
}

}  // namespace
}  // namespace calloscn
