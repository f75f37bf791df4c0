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

std::vector<LoudCase> loudCases() {
  return {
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
