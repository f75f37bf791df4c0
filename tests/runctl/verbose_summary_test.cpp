/*
 * Compares the text that verboseSummaryText makes from a RunSummary with the exact text expected,
 * so blanks, row order, singular or plural words and the last line end all count. The summaries
 * are built by hand through readSummary and then altered field by field, so no log is read or
 * program run here. One test covers the log that was not read to its end, and the other runs a
 * table of cases through a single loop that also checks the length of the lines.
 */
#include "runctl/verbose_summary.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace calloscn {
namespace {

// A summary of a whole log: entries read, those counted at a slot's speed,
// and the hour counters, from which the entries outside 0 ... 23 follow.
RunSummary readSummary(std::int64_t seen, std::int64_t accepted, std::int64_t byHour, std::string name = "Harbour Light") {
  RunSummary s;
  // Has to be true for a case that expects text: the first test clears it again and gets an empty
  // string.
  s.logReadToEnd = true;
  s.bbsName = std::move(name);
  s.tallies.callersSeen = seen;
  s.tallies.acceptedCalls = accepted;
  // Integer division rounds down and hour 23 takes the rest, so an odd total is kept: 5 becomes 2
  // and 3. Filling the first and the last counter makes a sum that misses either end give a wrong
  // figure. Callers keep byHour within the entries that were not left out, because the expected
  // text shows the difference.
  s.tallies.callsByHour[0] = byHour / 2;
  s.tallies.callsByHour[23] = byHour - byHour / 2;
  return s;
}

TEST(VerboseSummaryTest, NothingWhenTheLogWasNotReadToItsEnd) {
  // The figures are those of an ordinary log, so the empty result can only come from the flag
  // cleared below.
  RunSummary s = readSummary(5, 3, 5);
  s.logReadToEnd = false;
  EXPECT_EQ(verboseSummaryText(s), "");
}

TEST(VerboseSummaryTest, TheseLines) {
  // The summary is held by value, so a case keeps its own copy of the local variable it was made
  // from. The label in what serves only to tell which case failed.
  struct Case {
    const char* what;
    RunSummary summary;
    std::string text;
  };
  std::vector<Case> cases;

  RunSummary small = readSummary(8, 3, 6, std::string(32, 'N'));
  // The entry for speed 0 goes to the "no speed" row and is absent from the list of speeds. With
  // the 3 accepted calls these 1 + 2 + 1 + 1 make up the 8 entries. The two speeds with one call
  // each stand in rising order and take the singular "call".
  small.seen.uncountedSpeeds = {{0.0f, 1}, {31200.0f, 2}, {57600.0f, 1}, {115200.0f, 1}};
  // Days are whole numbers with the digits of year, month and day in turn, so 19940615 is shown as
  // 1994-06-15.
  small.seen.earliestDay = 19940615;
  small.seen.latestDay = 20680704;
  cases.push_back({"a small board with a long name", small,
                   "calloscn: caller entries read                    8\n"
                   "calloscn: counted by hour                        6\n"
                   "calloscn: counted at a configured speed          3\n"
                   "calloscn: with an hour outside 0-23              2\n"
                   "calloscn: with no speed (blank or 0)             1\n"
                   "calloscn: earliest date                 1994-06-15\n"
                   "calloscn: latest date                   2068-07-04\n"
                   "calloscn: speeds that no slot holds, most calls first:\n"
                   "calloscn:    31200 baud  2 calls\n"
                   "calloscn:    57600 baud  1 call\n"
                   "calloscn:   115200 baud  1 call\n"
                   "calloscn: the bulletins' summary line is 86 columns wide, more than 79:\n"
                   "calloscn:   shorten the board's name (item 1) by at least 7 characters\n"});

  // With nothing read the rows still appear with 0, and the dates that readSummary leaves unset
  // read "none".
  cases.push_back({"an empty log", readSummary(0, 0, 0),
                   "calloscn: caller entries read                    0\n"
                   "calloscn: counted by hour                        0\n"
                   "calloscn: counted at a configured speed          0\n"
                   "calloscn: with an hour outside 0-23              0\n"
                   "calloscn: with no speed (blank or 0)             0\n"
                   "calloscn: earliest date                       none\n"
                   "calloscn: latest date                         none\n"
                   "calloscn: speeds that no slot holds: none\n"});

  // 26 characters of name and 1 call: 5 + 26 + 18 + 3 + 28 = 80.
  RunSummary oneOver = readSummary(1, 1, 1, std::string(26, 'N'));
  // One day may be both the earliest and the latest, and a leap day passes through unchanged.
  oneOver.seen.earliestDay = oneOver.seen.latestDay = 20000229;
  cases.push_back({"one column too many", oneOver,
                   "calloscn: caller entries read                    1\n"
                   "calloscn: counted by hour                        1\n"
                   "calloscn: counted at a configured speed          1\n"
                   "calloscn: with an hour outside 0-23              0\n"
                   "calloscn: with no speed (blank or 0)             0\n"
                   "calloscn: earliest date                 2000-02-29\n"
                   "calloscn: latest date                   2000-02-29\n"
                   "calloscn: speeds that no slot holds: none\n"
                   "calloscn: the bulletins' summary line is 80 columns wide, more than 79:\n"
                   "calloscn:   shorten the board's name (item 1) by at least 1 character\n"});

  // The other side of the limit: 5 + 25 + 18 + 3 + 28 = 79, so the advice to shorten the name must
  // not appear.
  cases.push_back({"79 columns fit", readSummary(1, 1, 1, std::string(25, 'N')),
                   "calloscn: caller entries read                    1\n"
                   "calloscn: counted by hour                        1\n"
                   "calloscn: counted at a configured speed          1\n"
                   "calloscn: with an hour outside 0-23              0\n"
                   "calloscn: with no speed (blank or 0)             0\n"
                   "calloscn: earliest date                       none\n"
                   "calloscn: latest date                         none\n"
                   "calloscn: speeds that no slot holds: none\n"});

  // Counts wider than a date widen the column; equal counts go by speed.
  const std::int64_t most = std::numeric_limits<std::int64_t>::max();
  // One entry lies outside the hours, the smallest difference at the top of the 64-bit range. The
  // 19-digit counts widen the value column from the 10 characters of a date, and "none" moves
  // right with them.
  RunSummary busy = readSummary(most, 4000000000, most - 1);
  // Listed here by speed, so the sort has work to do: 1200.5 with 7 calls must come out after
  // 16800 with 12345678901. Equal counts put -300 before 16800, and a fraction is kept in the
  // text.
  busy.seen.uncountedSpeeds = {{-300.0f, 12345678901}, {1200.5f, 7}, {16800.0f, 12345678901}, {38400.0f, 7}};
  cases.push_back({"a busy board", busy,
                   "calloscn: caller entries read           9223372036854775807\n"
                   "calloscn: counted by hour               9223372036854775806\n"
                   "calloscn: counted at a configured speed          4000000000\n"
                   "calloscn: with an hour outside 0-23                       1\n"
                   "calloscn: with no speed (blank or 0)                      0\n"
                   "calloscn: earliest date                                none\n"
                   "calloscn: latest date                                  none\n"
                   "calloscn: speeds that no slot holds, most calls first:\n"
                   "calloscn:     -300 baud  12345678901 calls\n"
                   "calloscn:    16800 baud  12345678901 calls\n"
                   "calloscn:   1200.5 baud            7 calls\n"
                   "calloscn:    38400 baud            7 calls\n"});

  // With a window and --skip-bad: the entries left out are among those
  // read, and not among those whose hour is outside 0 ... 23.
  RunSummary filtered = readSummary(20, 5, 9);
  // Both groups come off before the hours are compared: 20 - 7 - 3 leaves 10 entries, and 9
  // counted by hour leave 1 outside 0-23. Without that subtraction the row would say 11.
  filtered.windowed = true;
  filtered.skipBad = true;
  filtered.outsideWindow = 7;
  filtered.leftOutAsBad = 3;
  cases.push_back({"a window and bad entries left out", filtered,
                   "calloscn: caller entries read                   20\n"
                   "calloscn: outside the date window                7\n"
                   "calloscn: left out as bad                        3\n"
                   "calloscn: counted by hour                        9\n"
                   "calloscn: counted at a configured speed          5\n"
                   "calloscn: with an hour outside 0-23              1\n"
                   "calloscn: with no speed (blank or 0)             0\n"
                   "calloscn: earliest date                       none\n"
                   "calloscn: latest date                         none\n"
                   "calloscn: speeds that no slot holds: none\n"});
  RunSummary windowOnly = readSummary(4, 1, 1);
  // Only the window row is added, since skipBad stays false. The 3 entries outside the window and
  // the 1 counted make up all 4, so none has a bad hour.
  windowOnly.windowed = true;
  windowOnly.outsideWindow = 3;
  cases.push_back({"a window alone, nothing left out as bad", windowOnly,
                   "calloscn: caller entries read                    4\n"
                   "calloscn: outside the date window                3\n"
                   "calloscn: counted by hour                        1\n"
                   "calloscn: counted at a configured speed          1\n"
                   "calloscn: with an hour outside 0-23              0\n"
                   "calloscn: with no speed (blank or 0)             0\n"
                   "calloscn: earliest date                       none\n"
                   "calloscn: latest date                         none\n"
                   "calloscn: speeds that no slot holds: none\n"});
  RunSummary skipOnly = readSummary(2, 1, 1);
  // The flag decides whether the row is shown, not the count: "left out as bad" appears with 0.
  // Nothing was left out, so 2 - 1 gives 1 entry outside 0-23.
  skipOnly.skipBad = true;
  cases.push_back({"--skip-bad and nothing bad", skipOnly,
                   "calloscn: caller entries read                    2\n"
                   "calloscn: left out as bad                        0\n"
                   "calloscn: counted by hour                        1\n"
                   "calloscn: counted at a configured speed          1\n"
                   "calloscn: with an hour outside 0-23              1\n"
                   "calloscn: with no speed (blank or 0)             0\n"
                   "calloscn: earliest date                       none\n"
                   "calloscn: latest date                         none\n"
                   "calloscn: speeds that no slot holds: none\n"});

  for (const Case& c : cases) {
    const std::string text = verboseSummaryText(c.summary);
    // A mismatch is reported with the case's label and the loop goes on, so one run shows every
    // case that fails.
    EXPECT_EQ(text, c.text) << c.what;
    std::istringstream lines(text);
    // Measures the text actually produced, line by line without its line end. The size is in
    // bytes, which equals columns as long as the text is plain ASCII, as the expected texts are.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << c.what << ": " << line;
  }
}

}  // namespace
}  // namespace calloscn
