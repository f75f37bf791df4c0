// The whole program run in scratch boards, with standard output captured:
// exit statuses, the final screen, and which report files exist.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/board.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::runProgram;
using testing::ScratchDir;
using testing::screenLines;

std::string row(const ProgramRun& run, int r) {
  const auto lines = screenLines(run.output);
  return r <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(r - 1)] : std::string();
}

const std::string kLog = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400") +
                         logLine("SMITH, MARY", "09", "01-01-95", " 2", "  9600") +
                         logLine("PETER PAN", "23", "02-29-96", " 3", " 31200");

void writeBoard(const ScratchDir& dir, const Config& config, const std::string& log = kLog) {
  dir.write("CALLOSCN.CFG", config.text());
  dir.write("CALLERS.LOG", log);
}

TEST(ProgramTest, NormalRunWritesThreeReportsAndEndsWithTheColourBulletin) {
  ScratchDir dir;
  writeBoard(dir, Config{});
  const ProgramRun run = runProgram(dir.path());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(dir.exists("CALLOSCN.LOG"));
  EXPECT_TRUE(dir.exists("PLAIN.BBS"));
  EXPECT_TRUE(dir.exists("COLOUR.BBS"));
  // The colour bulletin as the command processor showed it: the empty
  // lead-in line, then the top border.
  EXPECT_EQ(row(run, 1), "");
  EXPECT_NE(row(run, 2).find("Bars indicate number of calls at hour"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Harbour Light Time useage from: 2  Calls reflected in this log"), std::string::npos);
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "no escape sequence without a terminal";
}

struct StopCase {
  const char* what;
  Config config;
  std::string log;
  int status;
  std::vector<std::string> present;  // report files written before the stop
};

std::vector<StopCase> stopCases() {
  std::vector<StopCase> cases;
  Config missingLog;
  missingLog.callerLogPath = "NOSUCH.LOG";
  cases.push_back({"missing caller log", missingLog, kLog, 53, {}});
  Config missingLogDir;
  missingLogDir.callerLogPath = "NODIR\\CALLERS.LOG";
  cases.push_back({"caller log in a missing directory", missingLogDir, kLog, 76, {}});
  Config missingPlainDir;
  missingPlainDir.plainBulletinPath = "NODIR\\PLAIN.BBS";
  cases.push_back({"plain bulletin in a missing directory", missingPlainDir, kLog, 76, {"CALLOSCN.LOG"}});
  Config missingColourDir;
  missingColourDir.colourBulletinPath = "NODIR/COLOUR.BBS";
  cases.push_back({"colour bulletin in a missing directory", missingColourDir, kLog, 76, {"CALLOSCN.LOG", "PLAIN.BBS"}});
  Config leadIn7;
  leadIn7.leadInChoice = "7";
  cases.push_back({"lead-in choice 7", leadIn7, kLog, 20, {}});
  Config closing2;
  closing2.closingChoice = "2";
  cases.push_back({"closing choice 2", closing2, kLog, 20, {}});
  cases.push_back({"month 00 on an accepted entry", Config{},
                   kLog + logLine("BAD DATE", "10", "00-12-95", " 1", "  2400"), 20, {}});
  cases.push_back({"day 32 on an accepted entry", Config{}, kLog + logLine("BAD DATE", "10", "01-32-95", " 1", "  2400"),
                   20, {}});
  return cases;
}

TEST(ProgramTest, ConfigurationAndPathStopScreen) {
  for (const StopCase& c : stopCases()) {
    ScratchDir dir;
    writeBoard(dir, c.config, c.log);
    const ProgramRun run = runProgram(dir.path());
    EXPECT_EQ(run.status, c.status) << c.what;
    const std::string number = std::to_string(c.status);
    EXPECT_EQ(row(run, 10), std::string(24, ' ') + "*** ERROR IN CALLOSCN.CFG! ***") << c.what;
    EXPECT_EQ(row(run, 11), std::string(24, ' ') + ">>> PROGRAM ERRORLEVEL: " + number + " <<<") << c.what;
    EXPECT_EQ(row(run, 13), std::string(10, ' ') + "ERROR WAS CAUSED BY EITHER INCORRECT INPUT FILE PATHS & OR");
    EXPECT_EQ(row(run, 14), std::string(10, ' ') + "NAME OR OUTPUT FILE PATHS & OR NAMES, RECHECK CALLOSCN.CFG");
    EXPECT_EQ(screenLines(run.output).size(), 14u) << c.what << "\n" << run.output;
    for (const char* report : {"CALLOSCN.LOG", "PLAIN.BBS", "COLOUR.BBS"}) {
      const bool expected = std::find(c.present.begin(), c.present.end(), report) != c.present.end();
      EXPECT_EQ(dir.exists(report), expected) << c.what << ": " << report;
    }
  }
}

TEST(ProgramTest, NodeStopScreen) {
  ScratchDir dir;
  writeBoard(dir, Config{}, kLog + logLine("NODE FIVE", "10", "01-02-95", " 5", " 31200"));
  const ProgramRun run = runProgram(dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(row(run, 10), std::string(24, ' ') + "*** ERROR IN CALLOSCN.CFG! ***");
  EXPECT_EQ(row(run, 11), "");
  EXPECT_EQ(row(run, 13), std::string(8, ' ') + "ERROR CAUSED BY INCORRECT NUMBER OF NODES, EITHER IN ACTUAL LOG");
  EXPECT_EQ(row(run, 14), std::string(8, ' ') + "OR IN CALLOSCN.CFG, PLEASE RAISE NUMBER OF TOTAL NODES IN .CFG!");
  EXPECT_FALSE(dir.exists("CALLOSCN.LOG"));
}

// Before the title the screen was never cleared: the failure report is the
// whole output, as plain lines.
TEST(ProgramTest, FailureReportBeforeTheTitle) {
  struct {
    const char* what;
    std::string config;
    int status;
    const char* report;
    std::string errors;  // "{board}" stands for the board's directory
  } const cases[] = {
      {"no configuration file", "", 53,
       "File not found in line No line number in module CALLOSCN at address 0002:0010",
       "calloscn: CALLOSCN.CFG: no such file in {board} (run error 53)\n"},
      {"23 items", "A\r\nB\r\n1\r\nC\r\nD\r\n1\r\n0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n",
       62, "Input past end of file in line No line number in module CALLOSCN at address 0002:0028",
       "calloscn: CALLOSCN.CFG: 23 items, 24 needed (run error 62)\n"},
      {"a node count beyond 16 bits", "A\r\nB\r\n99999\r\n", 6,
       "Overflow in line No line number in module CALLOSCN at address 0002:0028",
       "calloscn: CALLOSCN.CFG item 3: \"99999\" is out of range -32768 to 32767 (run error 6)\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    if (!c.config.empty()) dir.write("CALLOSCN.CFG", c.config);
    const ProgramRun run = runProgram(dir.path());
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.output, "\n" + std::string(c.report) + "\n") << c.what;
    std::string errors = c.errors;
    if (const std::size_t at = errors.find("{board}"); at != std::string::npos) errors.replace(at, 7, dir.path());
    EXPECT_EQ(run.errors, errors) << c.what;
    EXPECT_EQ(dir.names().size(), c.config.empty() ? 0u : 1u) << "no file is written";
  }
}

TEST(ProgramTest, ShellSyntaxInBulletinPathsIsOnlyAName) {
  for (const char* name : {"$(touch pwned)", "x&touch pwned", "a;b`touch pwned`"}) {
    ScratchDir dir;
    Config config;
    config.plainBulletinPath = name;
    config.colourBulletinPath = std::string(name) + ".ans";
    writeBoard(dir, config);
    const ProgramRun run = runProgram(dir.path());
    if (std::string(name).find(';') != std::string::npos) {
      EXPECT_EQ(run.status, 64) << "a ; is a forbidden character: error 64 goes to the failure report";
      EXPECT_TRUE(testing::showsLine(
          run, "Bad file name in line No line number in module CALLOSCN at address 0003:0010"))
          << run.output;
    } else {
      EXPECT_EQ(run.status, 0) << name;
      EXPECT_TRUE(dir.exists(name)) << name;
      EXPECT_TRUE(dir.exists(std::string(name) + ".ans")) << name;
      EXPECT_NE(run.output.find("Bars indicate"), std::string::npos) << "the bulletin was shown";
    }
    EXPECT_FALSE(dir.exists("pwned")) << name;
    EXPECT_FALSE(std::filesystem::exists("pwned")) << name;
  }
}

// Each colour choice of the configuration gives its ANSI sequence in the
// colour bulletin; 0 and 15 give none. The title's choice is varied with
// every other role at 0, so the title row carries the only sequence besides
// the reset at the end.
TEST(ProgramTest, ColourChoicesGiveTheirSequencesInTheColourBulletin) {
  const struct {
    const char* choice;
    std::string sequence;
  } cases[] = {
      {"0", ""},           {"1", "\x1b[0;37m"},  {"2", "\x1b[1;37m"},  {"3", "\x1b[0;34m"},
      {"4", "\x1b[1;34m"},  {"5", "\x1b[0;31m"},  {"6", "\x1b[1;31m"},  {"7", "\x1b[0;32m"},
      {"8", "\x1b[1;32m"},  {"9", "\x1b[0;33m"},  {"10", "\x1b[1;33m"}, {"11", "\x1b[0;36m"},
      {"12", "\x1b[1;36m"}, {"13", "\x1b[0;35m"}, {"14", "\x1b[1;35m"}, {"15", ""},
  };
  const std::string rule(17, '\xc4');
  for (const auto& c : cases) {
    ScratchDir dir;
    Config config;
    config.colourChoices = {c.choice, "0", "0", "0", "0", "0", "0", "0", "0"};
    writeBoard(dir, config);
    const ProgramRun run = runProgram(dir.path());
    EXPECT_EQ(run.status, 0) << c.choice;
    const std::string colour = dir.read("COLOUR.BBS");
    const std::string top =
        "\r\n    \xda" + rule + c.sequence + " Bars indicate number of calls at hour " + rule + "\xbf\r\n";
    EXPECT_EQ(colour.substr(0, top.size()), top) << c.choice;
    EXPECT_EQ(std::count(colour.begin(), colour.end(), '\x1b'), c.sequence.empty() ? 1 : 2) << c.choice;
    EXPECT_TRUE(colour.ends_with("\x1b[0;37m\r\n")) << c.choice;
  }
}

TEST(ProgramTest, LogWithoutMarkersWritesZeroCounts) {
  ScratchDir dir;
  writeBoard(dir, Config{}, "no callers\r\njust noise, and commas\r\n");
  const ProgramRun run = runProgram(dir.path());
  EXPECT_EQ(run.status, 0);
  const std::string log = dir.read("CALLOSCN.LOG");
  EXPECT_EQ(log.substr(0, 23), " 300  baud calls : 0 \r\n");
  EXPECT_NE(log.find("Calls on Sunday : 0 \r\n"), std::string::npos);
  EXPECT_NE(log.find("11:00 to 12:00 AM : 0 \r\n"), std::string::npos);
}

}  // namespace
}  // namespace calloscn

namespace calloscn {
namespace {

// What --help prints, and what follows the complaint about an argument.
const std::string kUsage =
    "Usage: calloscn\n"
    "       calloscn --help | --version\n"
    "\n"
    "Caller statistics for a bulletin-board system. Run it with no arguments in\n"
    "the board's directory: it reads CALLOSCN.CFG there, scans the caller log named\n"
    "in it, counts the calls by hour, weekday and connection speed, and writes\n"
    "\n"
    "  CALLOSCN.LOG        the statistics log, in the current directory\n"
    "  plain bulletin      a bar graph in code page 437 box characters\n"
    "  colour bulletin     the same with ANSI colour\n"
    "\n"
    "at the paths the configuration names, then shows both bulletins.\n"
    "\n"
    "Exit status:\n"
    "  0        the run completed\n"
    "  1        a caller entry names a node above the configured number of nodes\n"
    "  2        the command line was wrong (nothing was read or written)\n"
    "  20       a bad code choice or a bad date in the caller log\n"
    "  53, 76   the caller log, or a directory of a configured path, does not exist\n"
    "  other    the number of the run error that the failure report names\n";

TEST(ProgramTest, CommandLineArguments) {
  struct {
    std::vector<std::string> args;
    int status;
    std::string output;
    std::string errors;
  } const cases[] = {
      {{"--help"}, 0, kUsage, ""},
      {{"-h"}, 0, kUsage, ""},
      {{"--version"}, 0, "calloscn 1.0.0\n", ""},
      {{"CALLERS.LOG"}, 2, "", "calloscn: unexpected argument 'CALLERS.LOG'; it takes none.\n\n" + kUsage},
      {{"-x"}, 2, "", "calloscn: unexpected argument '-x'; it takes none.\n\n" + kUsage},
      {{"--version", "-h"}, 2, "", "calloscn: unexpected argument '--version'; it takes none.\n\n" + kUsage},
      {{"--help", "more"}, 2, "", "calloscn: unexpected argument '--help'; it takes none.\n\n" + kUsage},
      {{""}, 2, "", "calloscn: unexpected argument ''; it takes none.\n\n" + kUsage},
  };
  for (const auto& c : cases) {
    testing::ScratchDir dir;
    dir.write("CALLOSCN.CFG", testing::Config{}.text());
    dir.write("CALLERS.LOG", testing::logLine("A", "01", "01-01-95", " 1", "  2400"));
    const auto before = dir.names();
    const testing::ProgramRun run = testing::runProgram(dir.path(), c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0];
    EXPECT_EQ(run.output, c.output) << c.args[0];
    EXPECT_EQ(run.errors, c.errors) << c.args[0];
    EXPECT_EQ(dir.names(), before) << "no file touched for " << c.args[0];
  }
}

}  // namespace
}  // namespace calloscn
