// The two stop screens on the console: where each text stands, the cursor
// they leave, the bells, and how often the configuration-and-path screen is
// drawn when a value stops the run directly and when a failure is dispatched.

#include "runctl/stop_screens.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runctl/run_sequence.h"
#include "support/board.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::InDirectory;
using testing::logLine;
using testing::ScratchDir;

struct Text {
  int row;
  int column;
  std::string text;
};

// Every row not listed must be blank.
void expectScreen(const Console& con, const std::vector<Text>& texts, const std::string& what) {
  for (int row = 1; row <= kRows; ++row) {
    std::string expected(kColumns, ' ');
    for (const Text& t : texts) {
      if (t.row == row) expected.replace(static_cast<std::size_t>(t.column - 1), t.text.size(), t.text);
    }
    EXPECT_EQ(rowText(con, row), expected) << what << ", row " << row;
  }
}

std::vector<Text> configPathScreen(const std::string& number) {
  return {{10, 25, "*** ERROR IN CALLOSCN.CFG! ***"},
          {11, 25, ">>> PROGRAM ERRORLEVEL: " + number + " <<<"},
          {13, 11, "ERROR WAS CAUSED BY EITHER INCORRECT INPUT FILE PATHS & OR"},
          {14, 11, "NAME OR OUTPUT FILE PATHS & OR NAMES, RECHECK CALLOSCN.CFG"}};
}

const std::vector<Text> kNodeScreen = {{10, 25, "*** ERROR IN CALLOSCN.CFG! ***"},
                                       {13, 9, "ERROR CAUSED BY INCORRECT NUMBER OF NODES, EITHER IN ACTUAL LOG"},
                                       {14, 9, "OR IN CALLOSCN.CFG, PLEASE RAISE NUMBER OF TOTAL NODES IN .CFG!"}};

// A screen full of other output first: the stop screens clear it.
Console busyConsole() {
  Console con;
  clearScreen(con);
  for (int row = 1; row <= kRows; ++row) {
    moveCursor(con, row, 1);
    write(con, std::string(80, 'x'));
  }
  return con;
}

TEST(StopScreensTest, ConfigurationAndPathScreen) {
  for (int number : {0, 20, 53, 76}) {
    Console con = busyConsole();
    drawConfigPathStopScreen(con, number);
    expectScreen(con, configPathScreen(std::to_string(number)), "error " + std::to_string(number));
    EXPECT_EQ(con.beeps, 2);
    EXPECT_EQ(con.row, 24);
    EXPECT_EQ(con.column, 1);
  }
}

TEST(StopScreensTest, NodeScreenLeavesRowElevenEmpty) {
  Console con = busyConsole();
  drawNodeStopScreen(con);
  expectScreen(con, kNodeScreen, "node screen");
  EXPECT_EQ(con.beeps, 2);
  EXPECT_EQ(con.row, 24);
  EXPECT_EQ(con.column, 1);
}

// The whole run in this process, with a screen that is no terminal, so that
// the console itself can be looked at afterwards.
struct StopRunCase {
  const char* what;
  Config config;
  std::string log;
  int status;
  std::vector<Text> screen;
  long beeps;  // a direct entry draws the screen with 0 and then with 20
};

std::vector<StopRunCase> stopRunCases() {
  const std::string good = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400");
  std::vector<StopRunCase> cases;
  Config leadIn;
  leadIn.leadInChoice = "6";
  cases.push_back({"lead-in choice 6", leadIn, good, 20, configPathScreen("20"), 4});
  Config closing;
  closing.closingChoice = "2";
  cases.push_back({"closing choice 2", closing, good, 20, configPathScreen("20"), 4});
  cases.push_back({"month 00", Config{}, good + logLine("A", "10", "00-12-95", " 1", "  2400"), 20,
                   configPathScreen("20"), 4});
  cases.push_back({"day 32", Config{}, good + logLine("A", "10", "01-32-95", " 1", "  2400"), 20,
                   configPathScreen("20"), 4});
  Config missingLog;
  missingLog.callerLogPath = "NOSUCH.LOG";
  cases.push_back({"missing caller log", missingLog, good, 53, configPathScreen("53"), 2});
  Config missingDir;
  missingDir.colourBulletinPath = "NODIR\\COLOUR.BBS";
  cases.push_back({"colour bulletin in a missing directory", missingDir, good, 76, configPathScreen("76"), 2});
  cases.push_back({"node above the count", Config{}, good + logLine("A", "10", "01-12-95", " 5", "  2400"), 1,
                   kNodeScreen, 2});
  return cases;
}

TEST(StopScreensTest, RunEndsOnTheScreenWithItsBells) {
  for (const StopRunCase& c : stopRunCases()) {
    ScratchDir dir;
    dir.write("CALLOSCN.CFG", c.config.text());
    dir.write("CALLERS.LOG", c.log);
    InDirectory in(dir.path());
    const int devNull = open("/dev/null", O_WRONLY);
    ASSERT_GE(devNull, 0);
    int status = -1;
    Console con;
    {
      TerminalFiles files;
      files.input = -1;
      files.output = devNull;
      files.handleSignals = false;
      Terminal term(files);
      status = runStatistics(con, term);
    }
    close(devNull);
    EXPECT_EQ(status, c.status) << c.what;
    expectScreen(con, c.screen, c.what);
    EXPECT_EQ(con.beeps, c.beeps) << c.what;
    EXPECT_EQ(con.row, 24) << c.what;
    EXPECT_EQ(con.column, 1) << c.what;
  }
}

}  // namespace
}  // namespace calloscn
