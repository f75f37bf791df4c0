// Configuration files with hostile texts, run through the whole program:
// the item rules decide what each item holds, and every outcome is a
// normal run or the failure report with the exit status of its error.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/board.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::RunConditions;
using testing::runProgramWith;
using testing::ScratchDir;
using testing::showsLine;

const std::string kLog = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400") +
                         logLine("SMITH, MARY", "09", "01-01-95", " 2", "  9600");

ProgramRun runWith(const ScratchDir& dir, const std::string& configText) {
  dir.write("CALLOSCN.CFG", configText);
  dir.write("CALLERS.LOG", kLog);
  RunConditions guard;
  guard.limits.push_back({RLIMIT_CPU, 60});
  return runProgramWith(dir.path(), guard);
}

// Every control byte that the item reader keeps inside a text item, with
// the top of code page 437 around them.
std::string keptControlBytes() {
  std::string bytes;
  for (int b = 1; b < 32; ++b) {
    if (b != '\t' && b != '\n' && b != '\r' && b != 26) bytes += static_cast<char>(b);
  }
  return "\x7f" + bytes + "\xff";
}

// Board names that load: the bulletins carry them byte for byte in their
// summary lines, however long and whatever bytes they hold.
TEST(HostileConfigTest, BoardNamesTheBulletinsCarryAsTheyAre) {
  struct Case {
    const char* what;
    std::string item;   // as written in the file
    std::string name;   // as it must stand in the bulletins
  };
  const std::vector<Case> cases = {
      {"32767 bytes, the longest text", std::string(32767, 'B'), std::string(32767, 'B')},
      {"control bytes and escape sequences", "Board" + keptControlBytes() + "\x1b[2J\x1b[5mEnd",
       "Board" + keptControlBytes() + "\x1b[2J\x1b[5mEnd"},
      {"NUL bytes are dropped", std::string("Har\0bour\0\0 Light", 16), "Harbour Light"},
      {"a tab in front is dropped, tabs inside stay", "\tHarbour\tLight\t", "Harbour\tLight\t"},
      {"32767 bytes once the NULs are dropped", std::string(16, '\0') + std::string(32767, 'N'),
       std::string(32767, 'N')},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    Config config;
    config.bbsName = c.item;
    const ProgramRun run = runWith(dir, config.text());
    EXPECT_EQ(run.status, 0) << c.what << "\n" << run.output.substr(0, 2000);
    EXPECT_EQ(run.errors, "") << c.what;
    const std::string summary = "     " + c.name + " Time useage from: 2  Calls reflected in this log\r\n";
    EXPECT_NE(dir.read("PLAIN.BBS").find(summary), std::string::npos) << c.what;
    EXPECT_NE(dir.read("COLOUR.BBS").find(c.name), std::string::npos) << c.what;
  }
}

// Configurations that cannot be read end with the failure report; those
// that fail while loading do so before anything is written.
TEST(HostileConfigTest, UnreadableConfigurationsEndWithTheFailureReport) {
  const std::string rest = Config{}.text();
  const std::string afterName = rest.substr(rest.find("\r\n") + 2);
  struct Case {
    const char* what;
    std::string text;
    int status;
    std::string report;                // the failure report's line
    std::vector<std::string> written;  // the reports finished before it
  };
  auto withItem = [](void (*set)(Config&)) {
    Config c;
    set(c);
    return c.text();
  };
  const std::vector<Case> cases = {
      {"a board name of 32768 bytes", std::string(32768, 'B') + "\r\n" + afterName, 5,
       "Illegal function call in line No line number in module CALLOSCN at address 0002:0020", {}},
      {"a board name of a megabyte without a line end", std::string(1 << 20, 'B'), 5,
       "Illegal function call in line No line number in module CALLOSCN at address 0002:0020", {}},
      {"a quoted board name that never closes swallows every other item", "\"Harbour Light\r\n" + afterName, 62,
       "Input past end of file in line No line number in module CALLOSCN at address 0002:0020", {}},
      {"a quoted bulletin path that never closes swallows the number items after it",
       withItem([](Config& c) { c.colourBulletinPath = "\"COLOUR.BBS"; }), 62,
       "Input past end of file in line No line number in module CALLOSCN at address 0002:0028", {}},
      {"a CTRL-Z in the board name ends the file", withItem([](Config& c) { c.bbsName = "Harbour\x1aLight"; }), 62,
       "Input past end of file in line No line number in module CALLOSCN at address 0002:0020", {}},
      {"a control byte in the caller log path", withItem([](Config& c) { c.callerLogPath = "CALL\x01.LOG"; }), 64,
       "Bad file name in line No line number in module CALLOSCN at address 0002:0010", {}},
      {"an escape sequence in a bulletin path",
       withItem([](Config& c) { c.plainBulletinPath = "\x1b[2JPLAIN.BBS"; }), 64,
       "Bad file name in line No line number in module CALLOSCN at address 0003:0010", {"CALLOSCN.LOG"}},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const ProgramRun run = runWith(dir, c.text);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.output;
    EXPECT_EQ(run.errors, "") << c.what;
    EXPECT_TRUE(showsLine(run, c.report)) << c.what << ": expected \"" << c.report << "\" on\n" << run.output;
    std::vector<std::string> names = {"CALLERS.LOG", "CALLOSCN.CFG"};
    names.insert(names.end(), c.written.begin(), c.written.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(dir.names(), names) << c.what;
  }
}

}  // namespace
}  // namespace calloscn
