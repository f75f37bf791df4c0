// The whole program in the C locale, as cron or `env -i` starts a nightly
// job: no locale variable at all, so the character set is ASCII. The plain
// dump of the final screen shows the example board's colour bulletin with
// ASCII stand-ins for its graph, and the reports are the same bytes as in
// a UTF-8 locale.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/board.h"

namespace calloscn {
namespace {

using testing::ProgramRun;
using testing::runProgram;
using testing::ScratchDir;
using testing::screenLines;

void copyExampleBoard(const ScratchDir& dir) {
  std::filesystem::copy(std::string(CALLOSCN_SOURCE_DIR) + "/examples/board", dir.path(),
                        std::filesystem::copy_options::recursive);
}

TEST(CLocaleRun, ExampleBoardShowsStandInsAndNoQuestionMarks) {
  ScratchDir cLocale;
  copyExampleBoard(cLocale);
  const ProgramRun run = runProgram(cLocale.path(), {}, "");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");

  const std::vector<std::string> rows = screenLines(run.output);
  ASSERT_EQ(rows.size(), 22u) << run.output;
  EXPECT_EQ(run.output.find('?'), std::string::npos) << run.output;
  for (unsigned char c : run.output) {
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << static_cast<int>(c) << " in\n" << run.output;
  }
  // The lead-in codes STX ETX (a smiley and a heart), the frame's single
  // and double lines, the bars' blocks and the weekday line's squares.
  EXPECT_EQ(rows[0], "o*");
  EXPECT_EQ(rows[1], "    +----------------- Bars indicate number of calls at hour -----------------+");
  EXPECT_EQ(rows[2], "  45|                                                                   #     |");
  EXPECT_EQ(rows[13], "    | #  #  #  #  #  #  #  #  #  #  #  #  #  #  #  #  #  #  #  #  #  #  #  #  |");
  EXPECT_EQ(rows[15], "    +=========================== Calloscan Ver 2.5 ===========================+");
  EXPECT_EQ(rows[19], "     o Sun: 44   Mon: 36   Tue: 42   Wed: 47   Thu: 51   Fri: 36   Sat: 43   o");
  EXPECT_EQ(rows[21], "     19200 Baud: 19    28800 Baud: 38    33600 Baud: 17    115200 Baud: 27");

  // The locale changes only what the screen shows, never a report.
  ScratchDir utf8;
  copyExampleBoard(utf8);
  ASSERT_EQ(runProgram(utf8.path()).status, 0);
  for (const char* report : {"CALLOSCN.LOG", "BULLS/STATPLN.BBS", "BULLS/STATCLR.BBS"}) {
    EXPECT_FALSE(cLocale.read(report).empty()) << report;
    EXPECT_EQ(cLocale.read(report), utf8.read(report)) << report;
  }
}

}  // namespace
}  // namespace calloscn
