// The whole program on a caller log large enough to be scanned by several
// threads: every output byte, the final screen, the line on standard error
// and the exit status are those of a run that reads the log with one
// reader (--threads=1), wherever in the log a stop or an odd byte stands.

#include <gtest/gtest.h>

#include <cstdlib>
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

// 140000 lines of 71 bytes each, 9940000 bytes in all: hour i % 24, the
// i % 7 + 1st of January 1995, node 1, 2400 baud.
constexpr int kLines = 140000;

std::vector<std::string> boardLines() {
  std::vector<std::string> lines;
  lines.reserve(kLines);
  for (int i = 0; i < kLines; ++i) {
    const std::string hour = std::string(1, static_cast<char>('0' + i % 24 / 10)) + static_cast<char>('0' + i % 24 % 10);
    lines.push_back(logLine("JOHN SMITH", hour, "01-0" + std::to_string(i % 7 + 1) + "-95", " 1", "  2400"));
  }
  return lines;
}

// A log of this size is cut into parts of 1 MiB, each cut moved on to a
// line start: the cut at 4194304 comes inside line 59074 (0-based, from
// byte 4194254), so line 59075 begins a part, and line 59074 ends the one
// before it.
constexpr int kFirstOfAPart = 59075;

struct Outputs {
  ProgramRun run;
  std::string statisticsLog, plainBulletin, colourBulletin;
};

Outputs runOn(const std::string& log, const std::vector<std::string>& args) {
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("CALLERS.LOG", log);
  Outputs out;
  out.run = runProgram(dir.path(), args);
  out.statisticsLog = dir.read("CALLOSCN.LOG");
  out.plainBulletin = dir.read("PLAIN.BBS");
  out.colourBulletin = dir.read("COLOUR.BBS");
  return out;
}

std::string withNode(std::string line, const std::string& node) { return line.replace(line.find("Node") + 5, 2, node); }

TEST(LargeLogRunTest, ThreadsGiveTheOneReadersRun) {
  ASSERT_EQ(boardLines()[0].size(), 71u);
  // Four processors for the scan, whatever the machine has.
  setenv("CALLOSCN_TEST_PROCESSORS", "4", 1);
  struct Case {
    const char* what;
    std::function<void(std::vector<std::string>&)> edit;
    int status;
    std::string errors;
  };
  const std::string stopLine = withNode(boardLines()[kFirstOfAPart], " 9");
  const std::string lastOfFirst = withNode(boardLines()[kFirstOfAPart - 1], " 8");
  const Case cases[] = {
      {"the whole log", [](auto&) {}, 0, ""},
      {"a node stop on the first line of a part",
       [&](auto& lines) { lines[kFirstOfAPart] = stopLine; }, 1,
       "calloscn: CALLERS.LOG line 59076: node 9, but item 3 allows 4 (stop 1); the line reads \"" +
           stopLine.substr(0, 69) + "\"; --skip-bad leaves such entries out\n"},
      {"a node stop on the last line of a part, another later",
       [&](auto& lines) {
         lines[kFirstOfAPart - 1] = lastOfFirst;
         lines[120000] = withNode(lines[120000], "99");
       },
       1,
       "calloscn: CALLERS.LOG line 59075: node 8, but item 3 allows 4 (stop 1); the line reads \"" +
           lastOfFirst.substr(0, 69) + "\"; --skip-bad leaves such entries out\n"},
      {"a quoted item across a cut",
       [](auto& lines) {
         lines[59000].insert(0, "\"");
         lines[59200].insert(4, "\"");
       },
       0, ""},
      {"a CTRL-Z in a later part", [](auto& lines) { lines[100000].insert(30, "\x1a"); }, 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = boardLines();
    c.edit(lines);
    std::string log;
    for (const std::string& line : lines) log += line;
    ASSERT_GT(log.size(), 8u << 20) << c.what;
    const Outputs shared = runOn(log, {});
    const Outputs alone = runOn(log, {"--threads=1"});
    EXPECT_EQ(shared.run.status, c.status) << c.what;
    EXPECT_EQ(shared.run.errors, c.errors) << c.what;
    EXPECT_FALSE(shared.run.output.empty()) << c.what;
    if (std::string(c.what) == "the whole log") {
      // 140000 calls at 2400 baud, 20000 on each day of the first week.
      for (const char* line : {" 2400  baud calls : 140000 \r\n", "Calls on Sunday : 20000 \r\n",
                               "Calls on Saturday : 20000 \r\n"}) {
        EXPECT_NE(shared.statisticsLog.find(line), std::string::npos) << line;
      }
    }
    EXPECT_EQ(shared.run.status, alone.run.status) << c.what;
    EXPECT_EQ(shared.run.output, alone.run.output) << c.what;
    EXPECT_EQ(shared.run.errors, alone.run.errors) << c.what;
    EXPECT_EQ(shared.statisticsLog, alone.statisticsLog) << c.what;
    EXPECT_EQ(shared.plainBulletin, alone.plainBulletin) << c.what;
    EXPECT_EQ(shared.colourBulletin, alone.colourBulletin) << c.what;
  }
  unsetenv("CALLOSCN_TEST_PROCESSORS");
}

}  // namespace
}  // namespace calloscn
