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
};

std::vector<LoudCase> loudCases() {
  return {
      {"-C with an escape sequence in the directory's name", nullptr, {"-C", "no\x1b[2Jsuch\x07"}, 2,
       "calloscn: cannot change to directory no?[2Jsuch?: No such file or directory\n"},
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
  }
}

}  // namespace
}  // namespace calloscn
