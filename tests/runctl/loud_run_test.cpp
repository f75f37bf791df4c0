// The lines on standard error of a run that something is wrong with,
// through the whole program: each case a board, a command line, and the
// exact lines and exit status a sysop finds in the nightly job's log.

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/board.h"

namespace calloscn {
namespace {

using nlohmann::json;
using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::runProgram;
using testing::ScratchDir;

// One row of the table that loudCases builds and the test at the end runs. The test makes a
// default config and log, lets arrange change them, writes both files, runs the program with args,
// then compares status and errors and calls check. Members left out at the end of a row keep their
// defaults, so a row without check is judged by its status and lines alone.
struct LoudCase {
  // Names the row in the trace of a failure.
  const char* what;
  // Sets up the board: CALLOSCN.CFG is written from config and
  // CALLERS.LOG from log after this.
  std::function<void(const ScratchDir&, Config&, std::string& log)> arrange;
  // Passed on as the program's options, without the program's name.
  std::vector<std::string> args;
  int status;
  // The whole of standard error, compared byte for byte; an empty string means that the run must
  // print nothing there.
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
  // "Harbour Light" is the board name of the default config, so this check suits only rows that
  // leave bbsName alone. The bulletin's words are matched exactly as spelled.
  EXPECT_NE(dir.read("PLAIN.BBS").find("Harbour Light Time useage from: 0  Calls reflected in this log"),
            std::string::npos);
}

// Reads a JSON file that the run left. An empty text is reported as a failure and gives a null
// value, because json::parse would throw on it; callers have to test is_object() before they look
// up keys.
json jsonOf(const ScratchDir& dir, const std::string& name) {
  const std::string text = dir.read(name);
  EXPECT_FALSE(text.empty()) << name << " was not written";
  return text.empty() ? json() : json::parse(text);
}

// A log with more bad entries than the JSON tallies list (10000): an entry
// in the window of 1995 and one outside it, a node stop on a line longer
// than the 1 KiB the JSON gives of it, a month 0 and a day 32 on entries
// that a slot counts, then 9998 node stops: 10001 bad entries, on lines 3
// to 10003.
const std::string kLongName(1100, 'L');
// Node 5 is one above the 4 that item 3 allows in the default config, which makes this entry a bad
// one.
const std::string kNodeFive = logLine("NODE FIVE", "10", "01-02-95", " 5", " 31200");
std::string manyBadEntries() {
  std::string log = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400") +
                    logLine("MARY JONES", "09", "01-01-90", " 2", " 31200") +
                    logLine(kLongName, "10", "01-02-95", " 5", " 31200") +
                    logLine("BAD MONTH", "10", "00-12-95", " 1", "  2400") +
                    logLine("BAD DAY", "10", "01-32-95", " 1", "  9600");
  for (int k = 0; k < 9998; ++k) log += kNodeFive;
  return log;
}

// The list on standard error of that log: the first 20, then the rest.
std::string manyBadEntriesListed() {
  // Standard error keeps the end of a long line, where the JSON keeps its start: after the dots
  // come 59 of the 1100 L's and the 59 characters from " called at" to "baud".
  std::string list =
      "calloscn: CALLERS.LOG line 3 left out: node 5, but item 3 allows 4; the line reads \"..." +
      std::string(59, 'L') +
      " called at 10:15:00 on 01-02-95 using Node  5 @  31200 baud\"\n"
      "calloscn: CALLERS.LOG line 4 left out: date 00-12-95 has month 0; the line reads \"BAD MONTH called at "
      "10:15:00 on 00-12-95 using Node  1 @   2400 baud\"\n"
      "calloscn: CALLERS.LOG line 5 left out: date 01-32-95 has day 32; the line reads \"BAD DAY called at "
      "10:15:00 on 01-32-95 using Node  1 @   9600 baud\"\n";
  for (int line = 6; line <= 22; ++line) {
    list += "calloscn: CALLERS.LOG line " + std::to_string(line) +
            " left out: node 5, but item 3 allows 4; the line reads \"NODE FIVE called at 10:15:00 on 01-02-95 using "
            "Node  5 @  31200 baud\"\n";
  }
  // 10001 bad entries less the 20 listed leave 9981.
  return list + "calloscn: CALLERS.LOG: 9981 more entries left out, 10001 in all\n";
}

// Checks the tallies against the log of manyBadEntries; a change to that log's order or counts has
// to be carried over here.
void expectManyBadEntriesJson(const ScratchDir& dir) {
  const json j = jsonOf(dir, "TALLIES.JSON");
  // Ends this check when the file was missing or empty, before the lookups below meet a null
  // value.
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(j["window"], json::parse(R"({"since": "1995-01-01", "until": "1995-12-31"})"));
  // Of 10003 entries read, one outside the window and 10001 left out as
  // bad: one counted, and the speeds seen are those of that one.
  EXPECT_EQ(j["entries"], json::parse(R"({"read": 10003, "counted_by_hour": 1, "accepted": 1,
                                          "outside_window": 1, "left_out_as_bad": 10001})"));
  // The 31200 baud calls are absent, since they stand on the entry outside the window or on bad
  // ones.
  EXPECT_EQ(j["speeds_seen"], json::parse(R"([{"rate": 2400, "calls": 1}])"));
  EXPECT_EQ(j["first_date"], "1990-01-01");
  EXPECT_EQ(j["last_date"], "1995-12-25");
  const json& skipped = j["skipped"];
  ASSERT_EQ(skipped.size(), 10000u);
  // The name alone has 1100 letters, so the first 1024 bytes of the line are all L and " called
  // at" is cut off.
  EXPECT_EQ(skipped[0], (json{{"line", 3}, {"reason", "node"}, {"text", std::string(1024, 'L')}, {"cut", true}}));
  EXPECT_EQ(skipped[1], json::parse(R"({"line": 4, "reason": "month",
                                        "text": "BAD MONTH called at 10:15:00 on 00-12-95 using Node  1 @   2400 baud"})"));
  EXPECT_EQ(skipped[2], json::parse(R"({"line": 5, "reason": "day",
                                        "text": "BAD DAY called at 10:15:00 on 01-32-95 using Node  1 @   9600 baud"})"));
  EXPECT_EQ(skipped[9999], json::parse(R"({"line": 10002, "reason": "node",
                                           "text": "NODE FIVE called at 10:15:00 on 01-02-95 using Node  5 @  31200 baud"})"));
  int cut = 0;
  // The key "cut" is counted by its presence, not its value: an entry given whole must not carry
  // it.
  for (const json& entry : skipped) cut += entry.contains("cut") ? 1 : 0;
  EXPECT_EQ(cut, 1) << "only the long line is cut";
  EXPECT_EQ(j["skipped_total"], 10001);
}

// Builds the rows anew at each call. A run that merely counts nothing still ends with status 0 and
// a note, while a stop gives its own number as the status: 1 for a node, 20 for a date.
std::vector<LoudCase> loudCases() {
  auto setLog = [](std::string bytes) {
    // Replaces the default log instead of adding to it. The bytes are captured by value because
    // this function is stored in the row and called after loudCases has returned.
    return [bytes](const ScratchDir&, Config&, std::string& log) { log = bytes; };
  };
  // The later date comes first, so the -v row shows that the earliest date is not just that of the
  // first line. The windows rest on these dates: --since 1995-12-25 still holds the first entry,
  // as the bound itself counts, while 1996, 2026 and the time up to the end of 1994 hold neither.
  // No configured speed matches 31200, so -v lists it apart.
  const std::string twoEntries = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400") +
                                 logLine("MARY JONES", "09", "01-01-95", " 2", " 31200");
  return {
      {"an empty caller log", setLog(""), {}, 0,
       "calloscn: CALLERS.LOG: holds no caller entry; the bulletins count no calls\n", expectNoCalls},
      {"a picture as the caller log",
       [](const ScratchDir& dir, Config& c, std::string&) {
         // The test still writes CALLERS.LOG with its good entry; the note has to name LOGO.PNG
         // and count no calls, which shows that the configured path was read.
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
      {"more bad entries than the JSON tallies list", setLog(manyBadEntries()),
       {"--skip-bad", "--since", "1995-01-01", "--until", "1995-12-31", "--json", "TALLIES.JSON"}, 0,
       manyBadEntriesListed(), expectManyBadEntriesJson},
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
         // The two bytes c3 a9 are one letter in UTF-8 and bring the warning; the last row has the
         // same letter as the single byte 82 of code page 437, which brings none.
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

// Runs each row on a board of its own. The checks are EXPECTs, so a row that fails does not keep
// the later ones from running.
TEST(LoudRunTest, TheseLinesOnStandardError) {
  for (const LoudCase& c : loudCases()) {
    SCOPED_TRACE(c.what);
    // A new directory for each row, so that no bulletin or JSON file of an earlier row can satisfy
    // a check.
    ScratchDir dir;
    Config config;
    // One good entry, on node 1 at 2400 baud, which by itself brings no line on standard error;
    // rows that set no log rely on that.
    std::string log = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400");
    // The row for -C has no arrange, and calling an empty std::function would throw. This has to
    // come before the two writes, which take what arrange left in config and log.
    if (c.arrange) c.arrange(dir, config, log);
    dir.write("CALLOSCN.CFG", config.text());
    dir.write("CALLERS.LOG", log);
    const ProgramRun run = runProgram(dir.path(), c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.errors, c.errors);
    // Runs while dir still exists, as the files are read from it.
    if (c.check) c.check(dir);
  }
}

}  // namespace
}  // namespace calloscn
