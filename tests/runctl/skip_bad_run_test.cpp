// The whole program with --skip-bad: the entries that would stop the run
// are left out, listed on standard error with their lines and texts, and
// the reports are those of the log without them.

#include <gtest/gtest.h>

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

struct Line {
  std::string text;
  bool bad;  // would stop the run
};

// Node count 4; slots 300, 2400, 9600, 14400, 28800.
const std::vector<Line> kLines = {
    {logLine("A", "14", "12-25-95", " 1", "  2400"), false},
    {logLine("B", "09", "01-01-95", " 2", "  9600"), false},
    {logLine("C", "10", "00-12-95", " 1", "  2400"), true},   // month 0 on an accepted entry
    {logLine("D", "11", "00-12-95", " 1", " 31200"), false},  // month 0, but no slot counts it: never checked
    {logLine("E", "12", "01-32-95", " 3", "  9600"), true},   // day 32 on an accepted entry
    {logLine("F", "13", "01-02-95", " 5", " 31200"), true},   // node 5
    {logLine("G", "15", "02-29-96", " 3", "  2400"), false},
    {logLine(std::string("JA\0NE", 5), "16", "03-32-95", " 1", "  2400"), true},  // a NUL, dropped as read
    {logLine("H", "17", "03-03-95", " 4", "   300"), false},
};

// Both logs come from the one table, so they differ in nothing but the bad entries.
std::string logOf(bool withBad) {
  std::string log;
  for (const Line& line : kLines) {
    if (withBad || !line.bad) log += line.text;
  }
  return log;
}

TEST(SkipBadRunTest, BadEntriesAreLeftOutListedAndCountedByNothing) {
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("CALLERS.LOG", logOf(true));
  const ProgramRun run = runProgram(dir.path(), {"--skip-bad"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors,
            "calloscn: CALLERS.LOG line 3 left out: date 00-12-95 has month 0; the line reads "
            "\"C called at 10:15:00 on 00-12-95 using Node  1 @   2400 baud\"\n"
            "calloscn: CALLERS.LOG line 5 left out: date 01-32-95 has day 32; the line reads "
            "\"E called at 12:15:00 on 01-32-95 using Node  3 @   9600 baud\"\n"
            "calloscn: CALLERS.LOG line 6 left out: node 5, but item 3 allows 4; the line reads "
            "\"F called at 13:15:00 on 01-02-95 using Node  5 @  31200 baud\"\n"
            "calloscn: CALLERS.LOG line 8 left out: date 03-32-95 has day 32; the line reads "
            "\"JANE called at 16:15:00 on 03-32-95 using Node  1 @   2400 baud\"\n");

  // The log without the bad entries runs in a directory of its own, so neither run can leave its
  // reports where the other's are read.
  ScratchDir without;
  without.write("CALLOSCN.CFG", Config{}.text());
  without.write("CALLERS.LOG", logOf(false));
  const ProgramRun clean = runProgram(without.path());
  ASSERT_EQ(clean.status, 0);
  for (const char* report : {"CALLOSCN.LOG", "PLAIN.BBS", "COLOUR.BBS"}) {
    // Checked before the comparison, so that a report missing from the first run cannot pass as
    // equal to another missing one.
    ASSERT_TRUE(dir.exists(report)) << report;
    EXPECT_EQ(dir.read(report), without.read(report)) << report;
  }
  EXPECT_EQ(run.output, clean.output);
  // By hand: 2400 for A and G, 9600 for B, 300 for H; D by hour alone.
  const std::string log = dir.read("CALLOSCN.LOG");
  // Equal reports could still be wrong alike, so some counts are checked by themselves. C at 10, E
  // at 12, F at 13 and the entry at 16 each have their hour to themselves, so leaving them out
  // must show 0 there, while D keeps the 1 at 11.
  for (const char* line : {" 300  baud calls : 1 \r\n", " 2400  baud calls : 2 \r\n", " 9600  baud calls : 1 \r\n",
                           "10:00 to 11:00 AM : 0 \r\n", "11:00 to 12:00 PM : 1 \r\n", "12:00 to 1:00 PM : 0 \r\n", " 1:00 to 2:00 PM : 0 \r\n",
                           " 4:00 to 5:00 PM : 0 \r\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

TEST(SkipBadRunTest, WithoutTheOptionTheFirstBadEntryStopsTheRun) {
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("CALLERS.LOG", logOf(true));
  const ProgramRun run = runProgram(dir.path());
  // 20 is the status for the bad date in C, the first bad entry. Had the run got as far as the
  // node fault in F, it would have ended with 1.
  EXPECT_EQ(run.status, 20);
  EXPECT_FALSE(dir.exists("CALLOSCN.LOG"));
}

// The first 20 are listed, then how many more; all are left out.
TEST(SkipBadRunTest, MoreThanTwentyAreListedAsTwentyAndHowManyMore) {
  std::string log;
  std::string expected;
  for (int k = 1; k <= 25; ++k) {
    log += logLine("GOOD", "10", "05-05-95", " 1", "  2400");
    const std::string name = "BAD" + std::to_string(k);
    log += logLine(name, "11", "05-05-95", " 9", "  2400");
    if (k <= 20) {
      expected += "calloscn: CALLERS.LOG line " + std::to_string(2 * k) +
                  " left out: node 9, but item 3 allows 4; the line reads \"" + name +
                  " called at 11:15:00 on 05-05-95 using Node  9 @   2400 baud\"\n";
    }
  }
  // 25 bad entries less the 20 listed leaves 5.
  expected += "calloscn: CALLERS.LOG: 5 more entries left out, 25 in all\n";
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("CALLERS.LOG", log);
  const ProgramRun run = runProgram(dir.path(), {"--skip-bad"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, expected);
  const std::string statistics = dir.read("CALLOSCN.LOG");
  // Good and bad entries share this speed, so 25 rather than 50 shows that the five unlisted
  // entries were not counted either.
  EXPECT_NE(statistics.find(" 2400  baud calls : 25 \r\n"), std::string::npos) << statistics;
  EXPECT_NE(statistics.find("10:00 to 11:00 AM : 25 \r\n"), std::string::npos) << statistics;
  EXPECT_NE(statistics.find("11:00 to 12:00 PM : 0 \r\n"), std::string::npos) << statistics;
}

// Standard error in order: the entries left out, what -v saw, and last why
// the run did not end normally.
TEST(SkipBadRunTest, TheListComesBeforeTheVerboseSummaryAndTheFailureNote) {
  Config config;
  // The missing directory makes a report fail, which gives the failure note and status 76, while
  // the log can still be read to its end for the list and the summary.
  config.plainBulletinPath = "NODIR\\PLAIN.BBS";
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", config.text());
  dir.write("CALLERS.LOG", logOf(true));
  const ProgramRun run = runProgram(dir.path(), {"--skip-bad", "-v", "--since", "1995-01-01"});
  EXPECT_EQ(run.status, 76);
  const std::size_t list = run.errors.find("calloscn: CALLERS.LOG line 3 left out: ");
  // The 9 entries split into 1 outside the window, 4 bad and 4 counted. D is the one outside: its
  // speed has no slot, so the 4 counted at a configured speed are A, B, G and H. B, dated on the
  // very day given to --since, is inside and gives the earliest date.
  const std::size_t summary = run.errors.find(
      "calloscn: caller entries read                    9\n"
      "calloscn: outside the date window                1\n"
      "calloscn: left out as bad                        4\n"
      "calloscn: counted by hour                        4\n"
      "calloscn: counted at a configured speed          4\n"
      "calloscn: with an hour outside 0-23              0\n"
      "calloscn: with no speed (blank or 0)             0\n"
      "calloscn: earliest date                 1995-01-01\n"
      "calloscn: latest date                   1996-02-29\n");
  const std::size_t note = run.errors.find("calloscn: NODIR\\PLAIN.BBS (item 4): ");
  EXPECT_EQ(list, 0u) << run.errors;
  // The next two must be found before positions are compared: npos is the largest std::size_t, so
  // a missing text would pass as coming later.
  ASSERT_NE(summary, std::string::npos) << run.errors;
  ASSERT_NE(note, std::string::npos) << run.errors;
  EXPECT_LT(list, summary);
  EXPECT_LT(summary, note);
}

}  // namespace
}  // namespace calloscn
