// The whole program with a date window (--since, --until, --days): the
// counts of the statistics log, worked out by hand for a log that spans
// 1969 to 2068 and the turn of the century, the reports equal to those of
// the window's entries alone, and the values that are refused. --days runs
// under faketime, which sets the program's clock to a moment of the test's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/board.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::RunConditions;
using testing::ScratchDir;

// The log, one entry a line, with the weekday of each real date. Slots
// 300, 2400, 9600, 14400 and 28800 count; 31200 is in no slot.
const std::vector<std::string> kEntries = {
    logLine("A", "08", "06-15-95", " 1", "  2400"),  //  1  1995-06-15 Thursday
    logLine("B", "23", "12-31-99", " 2", "  2400"),  //  2  1999-12-31 Friday
    logLine("C", "00", "01-01-00", " 3", "  9600"),  //  3  2000-01-01 Saturday
    logLine("D", "10", "02-29-00", " 1", "  2400"),  //  4  2000-02-29 Tuesday
    logLine("E", "11", "03-01-01", " 4", " 14400"),  //  5  2001-03-01 Thursday
    logLine("F", "05", "12-31-68", " 1", "  2400"),  //  6  2068-12-31 Monday
    logLine("G", "06", "01-01-69", " 2", "   300"),  //  7  1969-01-01 Wednesday
    logLine("H", "12", "04-31-01", " 1", "  2400"),  //  8  no such day; counted as 1 May 2001, a Tuesday
    logLine("I", "14", "13-05-00", " 1", " 31200"),  //  9  no such month, at a speed no slot holds
    logLine("J", "16", "02-29-01", " 2", "  2400"),  // 10  no such day; counted as 1 March 2001, a Thursday
    logLine("K", "20", "01-02-00", " 3", " 31200"),  // 11  2000-01-02, at a speed no slot holds
    logLine("L", "21", "1.-15-00", " 1", "  2400"),  // 12  a month that is not digits; counted as 2000-01-15, a Saturday
    logLine("M", "22", " 1-15-00", " 1", "  2400"),  // 13  2000-01-15 Saturday, the month blank and digit
};

std::string logOf(const std::vector<int>& numbers) {
  std::string log;
  for (const int n : numbers) log += kEntries[static_cast<std::size_t>(n - 1)];
  return log;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Runs the program in dir with args; with a clock, under faketime from
// that local time in time zone tz.
ProgramRun runWindow(const ScratchDir& dir, const std::vector<std::string>& args, const std::string& clock = "",
                     const std::string& tz = "UTC0") {
  RunConditions conditions;
  conditions.args = args;
  conditions.hangGuardSeconds = 60;
  if (!clock.empty()) conditions.launcher = {"faketime", clock};
  conditions.beforeStart = [tz] {
    setenv("TZ", tz.c_str(), 1);
    // faketime goes in front of every other library; under the sanitizers
    // that is allowed only when asked for.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "verify_asan_link_order=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
  };
  return testing::runProgramWith(dir.path(), conditions);
}

struct WindowCase {
  const char* what;
  std::vector<std::string> args;
  std::string clock;  // for --days: faketime's local time
  std::string tz;
  std::vector<int> counted;  // the entries the window holds
  // Every line of CALLOSCN.LOG that is not 0; the rest must be.
  std::vector<std::string> nonZero;
  std::string errors = "";  // standard error
};

const std::vector<WindowCase> kWindowCases = {
    {"no window: every entry, the unreal dates by the formula",
     {},
     "",
     "UTC0",
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
     {" 300  baud calls : 1 ", " 2400  baud calls : 8 ", " 9600  baud calls : 1 ", " 14400  baud calls : 1 ",
      "Calls on Monday : 1 ", "Calls on Tuesday : 2 ", "Calls on Wednesday : 1 ", "Calls on Thursday : 3 ",
      "Calls on Friday : 1 ", "Calls on Saturday : 3 ", "12:00 to 1:00 AM : 1 ", " 5:00 to 6:00 AM : 1 ",
      " 6:00 to 7:00 AM : 1 ", " 8:00 to 9:00 AM : 1 ", "10:00 to 11:00 AM : 1 ", "11:00 to 12:00 PM : 1 ",
      "12:00 to 1:00 PM : 1 ", " 2:00 to 3:00 PM : 1 ", " 4:00 to 5:00 PM : 1 ", " 8:00 to 9:00 PM : 1 ",
      " 9:00 to 10:00 PM : 1 ", "10:00 to 11:00 PM : 1 ", "11:00 to 12:00 AM : 1 "}},
    {"--since the first day of 2000",
     {"--since", "2000-01-01"},
     "",
     "UTC0",
     {3, 4, 5, 6, 11, 13},
     {" 2400  baud calls : 3 ", " 9600  baud calls : 1 ", " 14400  baud calls : 1 ", "Calls on Monday : 1 ",
      "Calls on Tuesday : 1 ", "Calls on Thursday : 1 ", "Calls on Saturday : 2 ", "12:00 to 1:00 AM : 1 ",
      " 5:00 to 6:00 AM : 1 ", "10:00 to 11:00 AM : 1 ", "11:00 to 12:00 PM : 1 ", " 8:00 to 9:00 PM : 1 ",
      "10:00 to 11:00 PM : 1 "}},
    {"--until the last day of 1999",
     {"--until=1999-12-31"},
     "",
     "UTC0",
     {1, 2, 7},
     {" 300  baud calls : 1 ", " 2400  baud calls : 2 ", "Calls on Wednesday : 1 ", "Calls on Thursday : 1 ",
      "Calls on Friday : 1 ", " 6:00 to 7:00 AM : 1 ", " 8:00 to 9:00 AM : 1 ", "11:00 to 12:00 AM : 1 "}},
    {"both ends, across the turn of the century",
     {"--since", "1999-12-31", "--until", "2000-02-29"},
     "",
     "UTC0",
     {2, 3, 4, 11, 13},
     {" 2400  baud calls : 3 ", " 9600  baud calls : 1 ", "Calls on Tuesday : 1 ", "Calls on Friday : 1 ",
      "Calls on Saturday : 2 ", "12:00 to 1:00 AM : 1 ", "10:00 to 11:00 AM : 1 ", " 8:00 to 9:00 PM : 1 ",
      "10:00 to 11:00 PM : 1 ", "11:00 to 12:00 AM : 1 "}},
    {"every year the pieces can name: the unreal dates are left out",
     {"--since", "1969-01-01", "--until", "2068-12-31"},
     "",
     "UTC0",
     {1, 2, 3, 4, 5, 6, 7, 11, 13},
     {" 300  baud calls : 1 ", " 2400  baud calls : 5 ", " 9600  baud calls : 1 ", " 14400  baud calls : 1 ",
      "Calls on Monday : 1 ", "Calls on Tuesday : 1 ", "Calls on Wednesday : 1 ", "Calls on Thursday : 2 ",
      "Calls on Friday : 1 ", "Calls on Saturday : 2 ", "12:00 to 1:00 AM : 1 ", " 5:00 to 6:00 AM : 1 ",
      " 6:00 to 7:00 AM : 1 ", " 8:00 to 9:00 AM : 1 ", "10:00 to 11:00 AM : 1 ", "11:00 to 12:00 PM : 1 ",
      " 8:00 to 9:00 PM : 1 ", "10:00 to 11:00 PM : 1 ", "11:00 to 12:00 AM : 1 "}},
    {"--days 3 on 2 January 2000: 31 December to 2 January",
     {"--days", "3"},
     "2000-01-02 12:00:00",
     "UTC0",
     {2, 3, 11},
     {" 2400  baud calls : 1 ", " 9600  baud calls : 1 ", "Calls on Friday : 1 ", "Calls on Saturday : 1 ",
      "12:00 to 1:00 AM : 1 ", " 8:00 to 9:00 PM : 1 ", "11:00 to 12:00 AM : 1 "}},
    {"--days 1 in local time: 1 January 2000 in New Zealand while it is 31 December by UTC",
     {"--days=1"},
     "2000-01-01 08:00:00",
     "NZST-12",
     {3},
     {" 9600  baud calls : 1 ", "Calls on Saturday : 1 ", "12:00 to 1:00 AM : 1 "}},
    {"--days reaching back past every entry",
     {"--days", "99999999999999999999"},
     "2068-12-31 23:00:00",
     "UTC0",
     {1, 2, 3, 4, 5, 6, 7, 11, 13},
     {" 300  baud calls : 1 ", " 2400  baud calls : 5 ", " 9600  baud calls : 1 ", " 14400  baud calls : 1 ",
      "Calls on Monday : 1 ", "Calls on Tuesday : 1 ", "Calls on Wednesday : 1 ", "Calls on Thursday : 2 ",
      "Calls on Friday : 1 ", "Calls on Saturday : 2 ", "12:00 to 1:00 AM : 1 ", " 5:00 to 6:00 AM : 1 ",
      " 6:00 to 7:00 AM : 1 ", " 8:00 to 9:00 AM : 1 ", "10:00 to 11:00 AM : 1 ", "11:00 to 12:00 PM : 1 ",
      " 8:00 to 9:00 PM : 1 ", "10:00 to 11:00 PM : 1 ", "11:00 to 12:00 AM : 1 "}},
    {"a window that holds no entry", {"--since", "2001-03-02", "--until", "2068-12-30"}, "", "UTC0", {}, {},
     "calloscn: the window 2001-03-02 to 2068-12-30 holds no caller entry of CALLERS.LOG; the bulletins count no "
     "calls\n"},
};

TEST(DateWindowRunTest, CountsOnlyTheEntriesDatedWithinTheWindow) {
  std::vector<int> all;
  for (int n = 1; n <= static_cast<int>(kEntries.size()); ++n) all.push_back(n);
  for (const WindowCase& c : kWindowCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("CALLOSCN.CFG", Config{}.text());
    dir.write("CALLERS.LOG", logOf(all));
    const ProgramRun run = runWindow(dir, c.args, c.clock, c.tz);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, c.errors);

    const std::vector<std::string> lines = linesOf(dir.read("CALLOSCN.LOG"));
    ASSERT_EQ(lines.size(), 5u + 7u + 24u);
    for (const std::string& line : lines) {
      const bool listed = std::find(c.nonZero.begin(), c.nonZero.end(), line) != c.nonZero.end();
      if (!listed) {
        EXPECT_TRUE(line.ends_with(": 0 ")) << line;
      }
    }
    for (const std::string& line : c.nonZero) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << "missing: " << line;
    }

    // The reports are those of a log that holds the window's entries alone:
    // the bulletins keep their form, and count what the window holds.
    ScratchDir alone;
    alone.write("CALLOSCN.CFG", Config{}.text());
    alone.write("CALLERS.LOG", logOf(c.counted));
    ASSERT_EQ(runWindow(alone, {}).status, 0);
    for (const char* report : {"CALLOSCN.LOG", "PLAIN.BBS", "COLOUR.BBS"}) {
      EXPECT_EQ(dir.read(report), alone.read(report)) << report;
    }
  }
}

// Every entry outside the window is still read and checked: a node above
// item 3 stops the run wherever it is dated, and so does a bad date on an
// accepted entry, which no window holds.
TEST(DateWindowRunTest, EntriesOutsideTheWindowAreStillChecked) {
  struct {
    const char* what;
    std::string entry;
    int status;
  } const cases[] = {
      {"a node above item 3, dated before the window", logLine("N", "10", "06-15-95", " 5", " 31200"), 1},
      {"month 00 on an accepted entry", logLine("N", "10", "00-12-00", " 1", "  2400"), 20},
      {"day 32 on an accepted entry", logLine("N", "10", "01-32-00", " 1", "  2400"), 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("CALLOSCN.CFG", Config{}.text());
    dir.write("CALLERS.LOG", logOf({3, 4}) + c.entry);
    const ProgramRun run = runWindow(dir, {"--since", "2000-01-01", "--until", "2000-12-31"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_FALSE(dir.exists("CALLOSCN.LOG"));
    EXPECT_NE(run.errors.find("CALLERS.LOG line 3: "), std::string::npos) << run.errors;
  }
}

// A value the window cannot take ends the program before anything is read:
// the line that says what is wrong, the hint to --help, status 2, no file.
TEST(DateWindowRunTest, MalformedValuesAreRefused) {
  struct {
    std::vector<std::string> args;
    std::string line;
  } const cases[] = {
      {{"--since", "2024-13-01"}, "option '--since': '2024-13-01' is not a real date"},
      {{"--since", "2024-2-1"}, "option '--since' takes a date as YYYY-MM-DD, not '2024-2-1'"},
      {{"--until", "abc"}, "option '--until' takes a date as YYYY-MM-DD, not 'abc'"},
      {{"--until=2023-02-29"}, "option '--until': '2023-02-29' is not a real date"},
      {{"--since", "2000-04-31"}, "option '--since': '2000-04-31' is not a real date"},
      {{"--since=0000-01-01"}, "option '--since': '0000-01-01' is not a real date"},
      {{"--since", "2000-01-01x"}, "option '--since' takes a date as YYYY-MM-DD, not '2000-01-01x'"},
      {{"--until", " 2000-01-01"}, "option '--until' takes a date as YYYY-MM-DD, not ' 2000-01-01'"},
      {{"--days", "0"}, "option '--days' takes a whole number of days, 1 or more, not '0'"},
      {{"--days", "-3"}, "option '--days' takes a whole number of days, 1 or more, not '-3'"},
      {{"--days", "1.5"}, "option '--days' takes a whole number of days, 1 or more, not '1.5'"},
      {{"--days", "+3"}, "option '--days' takes a whole number of days, 1 or more, not '+3'"},
      {{"--days="}, "option '--days' takes a whole number of days, 1 or more, not ''"},
      {{"--days"}, "option '--days' requires an argument"},
      {{"--since"}, "option '--since' requires an argument"},
      {{"--days", "3", "--since", "2000-01-01"}, "option '--days' cannot be given with '--since' or '--until'"},
      {{"--until", "2000-01-01", "--days", "3"}, "option '--days' cannot be given with '--since' or '--until'"},
      {{"--since", "2000-01-02", "--until", "2000-01-01"},
       "the window holds no day: --since 2000-01-02 is after --until 2000-01-01"},
      {{"--skip-bad=yes"}, "option '--skip-bad' doesn't allow an argument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ScratchDir dir;
    dir.write("CALLOSCN.CFG", Config{}.text());
    dir.write("CALLERS.LOG", logOf({1, 2, 3}));
    const std::vector<std::string> before = dir.names();
    const ProgramRun run = runWindow(dir, c.args, "2000-01-02 12:00:00");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "calloscn: " + c.line + "\nTry 'calloscn --help' for more information.\n");
    EXPECT_EQ(dir.names(), before);
  }
}

}  // namespace
}  // namespace calloscn
