/*
 * Checks on which console rows the opening screen and the completion line land, without starting
 * the whole program. The title is drawn on a Console, a scan then moves that console's cursor
 * through a ProgressScreen, and the completion line is written where the cursor was left, so the
 * three calls must keep this order.
 */
#include "runctl/run_sequence.h"

#include <gtest/gtest.h>

#include "analysis/caller_log_scan.h"
#include "runctl/progress_screen.h"
#include "support/board.h"

namespace calloscn {
namespace {

using testing::logLine;
using testing::ScratchDir;

TEST(RunSequenceTest, TitleScreen) {
  Console con;
  showTitleScreen(con);
  EXPECT_EQ(rowText(con, 1), std::string(80, ' '));
  EXPECT_EQ(rowText(con, 2).substr(0, 72), " Calloscan Statistic Generator Version 2.5 / For Spitfire BBS Ver. 3.5+ ");
  for (int r = 3; r <= 6; ++r) {
    // Rows 3 to 6 show kCreditLines[0] to kCreditLines[3]. With the leading space, a credit line
    // of 78 characters takes 79 of the 80 columns.
    const std::string line(kCreditLines[r - 3]);
    EXPECT_LE(line.size(), 78u);
    EXPECT_EQ(rowText(con, r).substr(0, line.size() + 1), " " + line);
  }
  EXPECT_EQ(rowText(con, 7), std::string(80, ' '));
  EXPECT_EQ(con.row, 7);
  EXPECT_EQ(con.column, 1);
}

// Where the completion line lands depends on where the scan left the cursor.
TEST(RunSequenceTest, CompletionLineFollowsTheScan) {
  const std::string accepted = logLine("A", "01", "01-01-95", " 1", "  2400");
  // The settings below hold only the rate 2400, so 31200 matches no slot. As the last entry it
  // leaves the completion line on row 11 instead of 21.
  const std::string early = logLine("B", "02", "01-01-95", " 1", " 31200");
  struct {
    const char* what;
    std::string log;
    std::string path;
    int row;
  } const cases[] = {
      {"last entry accepted", early + accepted, "CALLERS.LOG", 21},
      {"last entry ended early", accepted + early, "CALLERS.LOG", 11},
      {"no marker at all", "nobody called\r\n", "CALLERS.LOG", 10},
      {"a long path ran on to row 10", "nobody called\r\n", std::string(60, 'L'), 11},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write(c.path, c.log);
    // The log's path is relative, so the scan finds it only from inside the scratch directory.
    testing::InDirectory in(dir.path());
    ScanSettings settings;
    settings.callerLogPath = c.path;
    settings.nodeCount = 4;
    settings.baudRates = {2400, 0, 0, 0, 0, 0, 0, 0};
    Console con;
    showTitleScreen(con);
    Tallies tallies;
    ProgressScreen screen(con, nullptr);
    scanCallerLog(settings, tallies, screen);
    showCompletionLine(con);
    EXPECT_EQ(rowText(con, c.row).substr(0, 40), " PROCESSING COMPLETE - CREATING BULLETIN") << c.what;
    EXPECT_EQ(con.row, c.row + 1) << c.what;
    EXPECT_EQ(con.column, 1) << c.what;
  }
}

}  // namespace
}  // namespace calloscn
