// The lines on standard error of a run that something is wrong with,
// through the whole program: each case a board, a command line, and the
// exact lines and exit status a sysop finds in the nightly job's log.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/board.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::runProgram;
using testing::ScratchDir;

struct LoudCase {
  const char* what;
  // Sets up the board: CALLOSCN.CFG is written from config and
  // CALLERS.LOG from log after this.
  std::function<void(const ScratchDir&, Config&, std::string& log)> arrange;
  std::vector<std::string> args;
  int status;
  std::string errors;
  // Looks at the files the run left, when the lines are not all.
  std::function<void(const ScratchDir&)> check = nullptr;
};

// A picture of one pixel, as a sysop might name by mistake in item 2.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00"
    "\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\x60\x60\x60\x00\x00\x00\x04\x00\x01\xf6"
    "\x17\x38\x55\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    69);

// The bulletins of a run that counted no call.
void expectNoCalls(const ScratchDir& dir) {
  EXPECT_NE(dir.read("PLAIN.BBS").find("Harbour Light Time useage from: 0  Calls reflected in this log"),
            std::string::npos);
}

std::vector<LoudCase> loudCases() {
  auto setLog = [](std::string bytes) {
    return [bytes](const ScratchDir&, Config&, std::string& log) { log = bytes; };
  };
  const std::string twoEntries = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400") +
                                 logLine("MARY JONES", "09", "01-01-95", " 2", " 31200");
  return {
      {"an empty caller log", setLog(""), {}, 0,
       "calloscn: CALLERS.LOG: holds no caller entry; the bulletins count no calls\n", expectNoCalls},
      {"a picture as the caller log",
       [](const ScratchDir& dir, Config& c, std::string&) {
         c.callerLogPath = "LOGO.PNG";
         dir.write("LOGO.PNG", kPng);
       },
       {}, 0, "calloscn: LOGO.PNG: holds no caller entry; the bulletins count no calls\n", expectNoCalls},
      {"an empty caller log, -v", setLog(""), {"-v"}, 0,
       "calloscn: CALLERS.LOG: holds no caller entry; the bulletins count no calls\n"
       "calloscn: caller entries read                    0\n"
       "calloscn: counted by hour                        0\n"
       "calloscn: counted at a configured speed          0\n"
       "calloscn: with an hour outside 0-23              0\n"
       "calloscn: with no speed (blank or 0)             0\n"
       "calloscn: earliest date                       none\n"
       "calloscn: latest date                         none\n"
       "calloscn: speeds that no slot holds: none\n"},
      {"a window that holds no entry", setLog(twoEntries), {"--since", "2026-01-01", "--until", "2026-01-31"}, 0,
       "calloscn: the window 2026-01-01 to 2026-01-31 holds no caller entry of CALLERS.LOG; the bulletins count no "
       "calls\n",
       expectNoCalls},
      {"a window open at its end that holds no entry", setLog(twoEntries), {"--since=1996-01-01"}, 0,
       "calloscn: the window from 1996-01-01 holds no caller entry of CALLERS.LOG; the bulletins count no calls\n",
       expectNoCalls},
      {"a window open at its start that holds no entry", setLog(twoEntries), {"--until=1994-12-31"}, 0,
       "calloscn: the window up to 1994-12-31 holds no caller entry of CALLERS.LOG; the bulletins count no calls\n",
       expectNoCalls},
      {"a window that holds one entry", setLog(twoEntries), {"--since", "1995-12-25"}, 0, ""},
      {"a log whose every entry is left out as bad",
       setLog(logLine("NODE FIVE", "10", "01-02-95", " 5", " 31200")), {"--skip-bad", "--since", "1995-01-01"}, 0,
       "calloscn: CALLERS.LOG line 1 left out: node 5, but item 3 allows 4; the line reads \"NODE FIVE called at "
       "10:15:00 on 01-02-95 using Node  5 @  31200 baud\"\n"},
      {"-v writes its dates as the options do", setLog(twoEntries), {"-v"}, 0,
       "calloscn: caller entries read                    2\n"
       "calloscn: counted by hour                        2\n"
       "calloscn: counted at a configured speed          1\n"
       "calloscn: with an hour outside 0-23              0\n"
       "calloscn: with no speed (blank or 0)             0\n"
       "calloscn: earliest date                 1995-01-01\n"
       "calloscn: latest date                   1995-12-25\n"
       "calloscn: speeds that no slot holds, most calls first:\n"
       "calloscn:    31200 baud  1 call\n"},
      {"a node stop", setLog(twoEntries + logLine("NODE FIVE", "10", "01-02-95", " 5", " 31200")), {}, 1,
       "calloscn: CALLERS.LOG line 3: node 5, but item 3 allows 4 (stop 1); the line reads \"NODE FIVE called at "
       "10:15:00 on 01-02-95 using Node  5 @  31200 baud\"; --skip-bad leaves such entries out\n"},
      {"a date stop", setLog(logLine("BAD DAY", "10", "01-32-95", " 1", "  9600") + twoEntries), {}, 20,
       "calloscn: CALLERS.LOG line 1: date 01-32-95 has day 32 (stop 20); the line reads \"BAD DAY called at "
       "10:15:00 on 01-32-95 using Node  1 @   9600 baud\"; --skip-bad leaves such entries out\n"},
      {"-C with an escape sequence in the directory's name", nullptr, {"-C", "no\x1b[2Jsuch\x07"}, 2,
       "calloscn: cannot change to directory no?[2Jsuch?: No such file or directory\n"},
      {"a board name in UTF-8",
       [](const ScratchDir&, Config& c, std::string&) { c.bbsName = "Caf\xc3\xa9 Harbour"; },
       {},
       0,
       "calloscn: warning: item 1 of CALLOSCN.CFG is UTF-8, but the bulletins read it as code page 437; convert it "
       "with iconv -f UTF-8 -t CP437\n",
       [](const ScratchDir& dir) {
         // The bytes stay as they are.
         EXPECT_NE(dir.read("PLAIN.BBS").find("Caf\xc3\xa9 Harbour"), std::string::npos);
       }},
      {"a board name in UTF-8, a run that stops on a node",
       [](const ScratchDir&, Config& c, std::string& log) {
         c.bbsName = "Caf\xc3\xa9";
         log = logLine("NODE FIVE", "10", "01-02-95", " 5", " 31200");
       },
       {},
       1,
       "calloscn: warning: item 1 of CALLOSCN.CFG is UTF-8, but the bulletins read it as code page 437; convert it "
       "with iconv -f UTF-8 -t CP437\n"
       "calloscn: CALLERS.LOG line 1: node 5, but item 3 allows 4 (stop 1); the line reads \"NODE FIVE called at "
       "10:15:00 on 01-02-95 using Node  5 @  31200 baud\"; --skip-bad leaves such entries out\n"},
      {"a board name in code page 437", [](const ScratchDir&, Config& c, std::string&) { c.bbsName = "Caf\x82"; },
       {}, 0, ""},
  };
}

TEST(LoudRunTest, TheseLinesOnStandardError) {
  for (const LoudCase& c : loudCases()) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    Config config;
    std::string log = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400");
    if (c.arrange) c.arrange(dir, config, log);
    dir.write("CALLOSCN.CFG", config.text());
    dir.write("CALLERS.LOG", log);
    const ProgramRun run = runProgram(dir.path(), c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.errors, c.errors);
    if (c.check) c.check(dir);
  }
}

}  // namespace
}  // namespace calloscn
