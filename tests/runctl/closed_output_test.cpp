// A run whose standard output nobody reads any more (`calloscn | head -1`,
// a closed window): the screen is lost, but the reports and the exit status
// are those of any other run.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "support/board.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::RunConditions;
using testing::ScratchDir;

void writeBoard(const ScratchDir& dir) {
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("CALLERS.LOG", logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400") +
                               logLine("SMITH, MARY", "09", "01-01-95", " 2", "  9600"));
}

TEST(ClosedOutputTest, AClosedPipeChangesNeitherTheReportsNorTheStatus) {
  ScratchDir read;
  writeBoard(read);
  const ProgramRun normal = runProgramWith(read.path(), RunConditions{});
  ASSERT_EQ(normal.status, 0);
  ASSERT_FALSE(normal.output.empty());

  ScratchDir closed;
  writeBoard(closed);
  RunConditions conditions;
  conditions.beforeStart = [] {
    signal(SIGPIPE, SIG_DFL);  // as a shell starts a pipeline
    int ends[2];
    if (pipe(ends) != 0 || dup2(ends[1], 1) != 1) _exit(126);
    close(ends[0]);
    close(ends[1]);
  };
  const ProgramRun run = runProgramWith(closed.path(), conditions);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  for (const char* report : {"CALLOSCN.LOG", "PLAIN.BBS", "COLOUR.BBS"}) {
    EXPECT_TRUE(closed.exists(report)) << report;
    EXPECT_EQ(closed.read(report), read.read(report)) << report;
  }
}

}  // namespace
}  // namespace calloscn
