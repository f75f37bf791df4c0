// Configuration files with hostile texts, run through the whole program:
// the item rules decide what each item holds, and every outcome is a
// normal run or the failure report with the exit status of its error.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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
// that fail while loading do so before anything is written, those whose
// paths fail after the reports before them.
TEST(HostileConfigTest, UnreadableConfigurationsEndWithTheFailureReport) {
  const std::string rest = Config{}.text();
  const std::string afterName = rest.substr(rest.find("\r\n") + 2);
  struct Case {
    const char* what;
    std::string text;
    int status;
    std::string report;                // the failure report's line
    std::vector<std::string> written;  // the reports finished before it
    std::string errors;                // the line on standard error
  };
  auto withItem = [](void (*set)(Config&)) {
    Config c;
    set(c);
    return c.text();
  };
  const std::vector<Case> cases = {
      {"a board name of 32768 bytes", std::string(32768, 'B') + "\r\n" + afterName, 5,
       "Illegal function call in line No line number in module CALLOSCN at address 0002:0020", {},
       "calloscn: CALLOSCN.CFG item 1: longer than 32767 characters (run error 5)\n"},
      {"a board name of a megabyte without a line end", std::string(1 << 20, 'B'), 5,
       "Illegal function call in line No line number in module CALLOSCN at address 0002:0020", {},
       "calloscn: CALLOSCN.CFG item 1: longer than 32767 characters (run error 5)\n"},
      {"a quoted board name that never closes swallows every other item", "\"Harbour Light\r\n" + afterName, 62,
       "Input past end of file in line No line number in module CALLOSCN at address 0002:0020", {},
       "calloscn: CALLOSCN.CFG: 1 item, 24 needed (run error 62)\n"},
      {"a quoted bulletin path that never closes swallows the number items after it",
       withItem([](Config& c) { c.colourBulletinPath = "\"COLOUR.BBS"; }), 62,
       "Input past end of file in line No line number in module CALLOSCN at address 0002:0028", {},
       "calloscn: CALLOSCN.CFG: 5 items, 24 needed (run error 62)\n"},
      {"a CTRL-Z in the board name ends the file", withItem([](Config& c) { c.bbsName = "Harbour\x1aLight"; }), 62,
       "Input past end of file in line No line number in module CALLOSCN at address 0002:0020", {},
       "calloscn: CALLOSCN.CFG: 1 item, 24 needed (run error 62)\n"},
      // Control bytes come out as the glyphs code page 437 shows for them,
      // here in UTF-8: none reaches the terminal.
      {"a control byte in the caller log path", withItem([](Config& c) { c.callerLogPath = "CALL\x01.LOG"; }), 64,
       "Bad file name in line No line number in module CALLOSCN at address 0002:0010", {},
       "calloscn: caller log CALL\u263a.LOG (item 2): a control character is not allowed in a path (run error 64)\n"},
      {"an escape sequence in a bulletin path",
       withItem([](Config& c) { c.plainBulletinPath = "\x1b[2JPLAIN.BBS"; }), 64,
       "Bad file name in line No line number in module CALLOSCN at address 0003:0010", {"CALLOSCN.LOG"},
       "calloscn: \u2190[2JPLAIN.BBS (item 4): a control character is not allowed in a path (run error 64); "
       "CALLOSCN.LOG was replaced, both bulletins kept\n"},
      {"an empty caller log path", withItem([](Config& c) { c.callerLogPath = ""; }), 52,
       "Bad file name or number in line No line number in module CALLOSCN at address 0002:0010", {},
       "calloscn: caller log (item 2): the path is empty (run error 52)\n"},
      {"an empty plain bulletin path", withItem([](Config& c) { c.plainBulletinPath = ""; }), 52,
       "Bad file name or number in line No line number in module CALLOSCN at address 0003:0010", {"CALLOSCN.LOG"},
       "calloscn: plain bulletin (item 4): the path is empty (run error 52); CALLOSCN.LOG was replaced, both "
       "bulletins kept\n"},
      {"an empty colour bulletin path", withItem([](Config& c) { c.colourBulletinPath = ""; }), 52,
       "Bad file name or number in line No line number in module CALLOSCN at address 0003:0010",
       {"CALLOSCN.LOG", "PLAIN.BBS"},
       "calloscn: colour bulletin (item 5): the path is empty (run error 52); CALLOSCN.LOG and the plain bulletin "
       "were replaced, the colour bulletin kept\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const ProgramRun run = runWith(dir, c.text);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.output;
    EXPECT_EQ(run.errors, c.errors) << c.what;
    EXPECT_TRUE(showsLine(run, c.report)) << c.what << ": expected \"" << c.report << "\" on\n" << run.output;
    std::vector<std::string> names = {"CALLERS.LOG", "CALLOSCN.CFG", "CALLOSCN.LCK"};
    names.insert(names.end(), c.written.begin(), c.written.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(dir.names(), names) << c.what;
  }
}

// A configuration file that is no regular file, or that the run may not
// read, cannot be opened: "Path/File access error" at the opening, before
// the title, and nothing is written. A pipe without a writer must not
// leave the run waiting.
struct NoFileCase {
  const char* what;
  void (*make)(const std::string& path);
  bool unprivileged;  // permissions must apply
  const char* errors;  // the line on standard error
};

const NoFileCase kNoFileCases[] = {
    {"a directory", [](const std::string& p) { std::filesystem::create_directory(p); }, false,
     "calloscn: CALLOSCN.CFG: a directory, not a regular file (run error 75)\n"},
    {"a named pipe without a writer", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, false,
     "calloscn: CALLOSCN.CFG: a named pipe, not a regular file (run error 75)\n"},
    {"a file without read permission",
     [](const std::string& p) {
       std::ofstream(p, std::ios::binary) << Config{}.text();
       testing::giveToRunUser(p);
       ASSERT_EQ(chmod(p.c_str(), 0200), 0);
     },
     true, "calloscn: CALLOSCN.CFG: permission denied (run error 75)\n"},
};

void runNoFileCase(const NoFileCase& c) {
  ScratchDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  dir.write("CALLERS.LOG", kLog);
  c.make(dir / "CALLOSCN.CFG");
  RunConditions conditions;
  conditions.limits.push_back({RLIMIT_CPU, 60});
  conditions.hangGuardSeconds = 120;
  conditions.unprivileged = c.unprivileged;
  const ProgramRun run = runProgramWith(dir.path(), conditions);
  EXPECT_EQ(run.status, 75) << c.what << "\n" << run.output << run.errors;
  EXPECT_EQ(run.errors, c.errors) << c.what;
  EXPECT_EQ(run.output, "\nPath/File access error in line No line number in module CALLOSCN at address 0002:0010\n")
      << c.what;
  // Only the board's lock file is made, which another user's run may not
  // make in root's directory.
  std::vector<std::string> expected = {"CALLERS.LOG", "CALLOSCN.CFG"};
  if (!c.unprivileged) expected.push_back("CALLOSCN.LCK");
  EXPECT_EQ(dir.names(), expected) << c.what;
}

TEST(HostileConfigTest, ConfigurationThatIsNoFileIsPathFileAccessError) {
  for (const NoFileCase& c : kNoFileCases) {
    if (!c.unprivileged) runNoFileCase(c);
  }
}

// Root may read anything, so these run the program as an ordinary user.
TEST(HostileConfigTest, ConfigurationWithoutReadPermissionIsPathFileAccessError) {
  if (!testing::canRunUnprivileged())
    GTEST_SKIP() << "cannot run the program as an unprivileged user here (changing the user is not allowed, "
                    "or the build directory is closed to other users), so read permissions do not apply";
  for (const NoFileCase& c : kNoFileCases) {
    if (c.unprivileged) runNoFileCase(c);
  }
}

}  // namespace
}  // namespace calloscn
