// The whole program on a caller log large enough to be scanned by several
// threads: every output byte, the final screen, the line on standard error
// and the exit status are those of a run that reads the log with one
// reader (--threads=1), wherever in the log a stop or an odd byte stands;
// and a run with the command line's defaults does read it on threads.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/terminal.h"
#include "runctl/run_sequence.h"
#include "runctl/usage.h"
#include "support/board.h"
#include "support/current_directory.h"
#include "system/sysio.h"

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

// A run with the command line's defaults shares a large log among the
// processors: the bytes of every part are read by the scan's threads (with
// pread, on threads of their own), where --threads=1 leaves them all to
// the run's one reader. Run in this process, with the scan given four
// processors whatever the machine has.
TEST(LargeLogRunTest, ADefaultRunScansTheLogOnThreads) {
  std::string log;
  for (const std::string& line : boardLines()) log += line;
  ASSERT_EQ(log.size(), 9940000u);
  struct Case {
    std::vector<std::string> args;
    bool onThreads;  // the scan's threads read the log, every byte of it
  } const cases[] = {
      {{}, true},
      {{"--threads=1"}, false},
  };
  static std::thread::id runThread;
  static std::atomic<std::uint64_t> bytesOnThreads;
  for (const Case& c : cases) {
    const std::string what = c.args.empty() ? "(no option)" : c.args[0];
    std::vector<std::string> words = {"calloscn", "-q"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    RunOptions options;
    ASSERT_EQ(handleArguments(static_cast<int>(words.size()), argv.data(), options), std::nullopt) << what;
    options.processors = 4;

    ScratchDir dir;
    dir.write("CALLOSCN.CFG", Config{}.text());
    dir.write("CALLERS.LOG", log);
    runThread = std::this_thread::get_id();
    bytesOnThreads = 0;
    int status = -1;
    {
      const SysCallsGuard guard;
      sysCalls().pread = [](int fd, void* buf, size_t count, off_t offset) -> ssize_t {
        const ssize_t n = realSysCalls().pread(fd, buf, count, offset);
        if (n > 0 && std::this_thread::get_id() != runThread) bytesOnThreads += static_cast<std::uint64_t>(n);
        return n;
      };
      testing::InDirectory in(dir.path());
      TerminalFiles files;
      files.input = -1;
      files.handleSignals = false;
      files.quiet = options.quiet;
      Console con;
      Terminal term(files);
      status = runStatistics(con, term, options);
    }
    EXPECT_EQ(status, 0) << what;
    EXPECT_NE(dir.read("CALLOSCN.LOG").find(" 2400  baud calls : 140000 \r\n"), std::string::npos) << what;
    if (c.onThreads) {
      EXPECT_GE(bytesOnThreads.load(), log.size()) << what;
    } else {
      EXPECT_EQ(bytesOnThreads.load(), 0u) << what;
    }
  }
}

}  // namespace
}  // namespace calloscn
