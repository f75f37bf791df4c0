// The program on a real terminal: a detached tmux session of 80 x 25 runs
// it, and the pane is read back as the user would see it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "support/board.h"
#include "support/board_lock.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::logLine;
using testing::ScratchDir;

std::string capture(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

struct PaneRun {
  int status = -1;  // -1: no exit status was written
  std::vector<std::string> rows;
};

// Sends a key to the pane again and again until stopped. The failure
// report's prompt throws away the keys typed before it, so a single key
// could be lost; the run's end, not a pause, tells when a key was taken.
class Typist {
 public:
  explicit Typist(std::string sendKey) : thread_([this, sendKey] {
      std::unique_lock lock(mutex_);
      while (!stopped_) {
        std::system(sendKey.c_str());
        changed_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopped_; });
      }
    }) {}
  ~Typist() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopped_ = false;
  std::thread thread_;
};

// Runs the program in dir inside a fresh tmux server and returns its exit
// status and the pane's rows once it has ended. The shell in the pane
// writes the status and then signals the channel "ended", on which the test
// waits, for a minute at most: a run that hangs fails the test. The pane's
// terminal does not echo, so that keys sent after the run leave no trace;
// with pressKeys the keys start once the shell has turned echoing off.
// options are given to the program as the shell splits them; the pane is
// 80 columns wide and paneRows high.
PaneRun runInTmux(const ScratchDir& dir, bool pressKeys = false, const std::string& options = "",
                  int paneRows = 25) {
  const std::string server = "calloscn-test-" + std::to_string(getpid());
  const std::string tmux = "tmux -u -L " + server + " ";
  const std::string statusFile = dir / "exit-status";
  const std::string signal = "tmux -L " + server + " wait-for -S ";
  const std::string inner = "stty -echo && " + signal + "ready && cd '" + dir.path() + "' && LC_ALL=C.UTF-8 '" +
                            CALLOSCN_BINARY "' " + options + "; echo \\$? > '" + statusFile + "'; " + signal + "ended; sleep 60";
  std::system((tmux + "kill-server 2>/dev/null").c_str());
  const std::string start = "TERM=xterm-256color " + tmux + "new-session -d -x 80 -y " + std::to_string(paneRows) + " \"" + inner + "\"";
  EXPECT_EQ(std::system(start.c_str()), 0);
  auto waitFor = [&](const std::string& channel) {
    return std::system(("timeout 60 " + tmux + "wait-for " + channel).c_str()) == 0;
  };
  {
    std::optional<Typist> typist;
    if (pressKeys) {
      EXPECT_TRUE(waitFor("ready")) << "the pane's shell did not start";
      typist.emplace(tmux + "send-keys x");
    }
    EXPECT_TRUE(waitFor("ended")) << "the run did not end within a minute";
  }
  PaneRun run;
  // One line of digits; a missing or empty file is no status at all.
  const std::string status = dir.read("exit-status");
  if (status.size() > 1 && status.find_first_not_of("0123456789") == status.size() - 1 && status.back() == '\n') {
    run.status = std::stoi(status);
  } else {
    ADD_FAILURE() << "no exit status: \"" << status << "\"";
  }
  run.rows = testing::screenLines(capture(tmux + "capture-pane -p"));
  std::system((tmux + "kill-server 2>/dev/null").c_str());
  EXPECT_EQ(run.rows.size(), static_cast<std::size_t>(paneRows)) << "the pane's rows";
  run.rows.resize(static_cast<std::size_t>(paneRows));
  return run;
}

bool haveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TEST(TerminalRunTest, ExampleBoardEndsWithTheColourBulletinOnScreen) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  ScratchDir dir;
  std::filesystem::copy(CALLOSCN_SOURCE_DIR "/examples/board", dir.path(), std::filesystem::copy_options::recursive);
  const PaneRun run = runInTmux(dir);
  EXPECT_EQ(run.status, 0);
  std::string screen;
  for (const auto& r : run.rows) screen += r + "\n";
  EXPECT_NE(run.rows[1].find("┌───────────────── Bars indicate number of calls at hour ─────────────────┐"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("╘═══════════════════════════ Calloscan Ver 2.5 ═══════════════════════════╛"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Harbour Light BBS Time useage from:"), std::string::npos) << screen;
  EXPECT_NE(screen.find("█"), std::string::npos) << "the colour bulletin's blocks" << screen;
  EXPECT_EQ(screen.find("▓"), std::string::npos) << "the plain bulletin is gone" << screen;
}

// -v on a terminal: the summary comes below the final screen, which stays
// whole in the pane's top 25 rows.
TEST(TerminalRunTest, VerboseSummaryFollowsTheFinalScreen) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  ScratchDir dir;
  std::filesystem::copy(CALLOSCN_SOURCE_DIR "/examples/board", dir.path(), std::filesystem::copy_options::recursive);
  const PaneRun quiet = runInTmux(dir);
  const PaneRun run = runInTmux(dir, false, "-v", 40);
  EXPECT_EQ(run.status, 0);
  for (std::size_t r = 0; r < 25; ++r) EXPECT_EQ(run.rows[r], quiet.rows[r]) << "row " << r + 1;
  const std::vector<std::string> summary = {
      "calloscn: caller entries read                  412",
      "calloscn: counted by hour                      412",
      "calloscn: counted at a configured speed        299",
      "calloscn: with an hour outside 0-23              0",
      "calloscn: with no speed (blank or 0)             0",
      "calloscn: earliest date                 1990-01-18",
      "calloscn: latest date                   2026-12-12",
      "calloscn: speeds that no slot holds, most calls first:",
      "calloscn:    31200 baud  23 calls",
      "calloscn:    57600 baud  23 calls",
      "calloscn:    21600 baud  20 calls",
      "calloscn:    38400 baud  18 calls",
      "calloscn:    16800 baud  15 calls",
      "calloscn:      300 baud  14 calls",
  };
  for (std::size_t i = 0; i < summary.size(); ++i) EXPECT_EQ(run.rows[25 + i], summary[i]) << "row " << 26 + i;
  EXPECT_EQ(run.rows[25 + summary.size()], "");
}

// On a terminal the entries that --skip-bad left out follow the final
// screen, and the -v lines follow them.
TEST(TerminalRunTest, SkippedEntriesFollowTheFinalScreenBeforeTheVerboseSummary) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  ScratchDir dir;
  std::filesystem::copy(CALLOSCN_SOURCE_DIR "/examples/board", dir.path(), std::filesystem::copy_options::recursive);
  const PaneRun quiet = runInTmux(dir);
  const std::string log = dir.read("CALLERS.LOG");
  ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 425) << "the example board's log has 425 lines";
  dir.write("CALLERS.LOG", log + logLine("BAD NODE", "10", "01-02-20", " 9", "  2400"));
  const PaneRun run = runInTmux(dir, false, "--skip-bad -v", 60);
  EXPECT_EQ(run.status, 0);
  for (std::size_t r = 0; r < 25; ++r) EXPECT_EQ(run.rows[r], quiet.rows[r]) << "row " << r + 1;
  const std::vector<std::string> below = {
      "calloscn: CALLERS.LOG line 426 left out: node 9, but item 3 allows 4; the line r",
      "eads \"BAD NODE called at 10:15:00 on 01-02-20 using Node  9 @   2400 baud\"",
      "calloscn: caller entries read                  413",
      "calloscn: left out as bad                        1",
      "calloscn: counted by hour                      412",
  };
  for (std::size_t i = 0; i < below.size(); ++i) EXPECT_EQ(run.rows[25 + i], below[i]) << "row " << 26 + i;
}

const std::string kLog = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400") +
                         logLine("SMITH, MARY", "09", "01-01-95", " 2", "  9600");

// The rows a line fills in an 80-column pane.
std::vector<std::string> paneRows(const std::string& line) {
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < line.size(); at += 80) rows.push_back(line.substr(at, 80));
  return rows;
}

// The pane after the line on standard error: with a screen drawn, the line
// starts below the screen's last row, so the screen scrolls up by the line
// end before the line and by the rows the line fills, and the line's own
// line end leaves the cursor on an empty last row; without one, the line
// follows the failure report's plain lines.
std::vector<std::string> paneAfterTheLine(const std::vector<std::string>& screen, bool drawn, int lastRow,
                                          const std::string& line) {
  const std::vector<std::string> lineRows = paneRows(line);
  std::vector<std::string> pane;
  if (drawn) {
    pane.assign(screen.begin() + static_cast<std::ptrdiff_t>(lineRows.size() + 1), screen.end());
    pane.insert(pane.end(), lineRows.begin(), lineRows.end());
    pane.push_back("");
  } else {
    pane.assign(screen.begin(), screen.begin() + lastRow);
    pane.insert(pane.end(), lineRows.begin(), lineRows.end());
    pane.resize(25);
  }
  return pane;
}

// The stop screens and the failure report as the pane shows them at the
// end, every row, with the line on standard error below them; rows not
// listed are empty.
TEST(TerminalRunTest, StopScreensAndFailureReportRowByRow) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* what;
    std::function<void(Config&, std::string& log)> arrange;
    bool writeConfig;
    bool pressKeys;
    int status;
    std::vector<std::pair<int, std::string>> rows;  // row number (from 1), text
    std::string line;  // on standard error; "{board}" stands for the board's directory
    bool drawn = true;  // the screen was cleared and drawn
  };
  const std::string pathStop13 = std::string(10, ' ') + "ERROR WAS CAUSED BY EITHER INCORRECT INPUT FILE PATHS & OR";
  const std::string pathStop14 = std::string(10, ' ') + "NAME OR OUTPUT FILE PATHS & OR NAMES, RECHECK CALLOSCN.CFG";
  const std::string stopTitle = std::string(24, ' ') + "*** ERROR IN CALLOSCN.CFG! ***";
  const std::vector<std::pair<int, std::string>> titleScreen = {
      {2, " Calloscan Statistic Generator Version 2.5 / For Spitfire BBS Ver. 3.5+"},
      {3, " Caller statistics for the sysops who keep their boards online."},
      {4, " Counts every call by hour, weekday and connection speed."},
      {5, " Thanks to every board operator who sent in a caller log."},
      {6, " Free to use and to share; long live the boards."},
  };
  auto withTitle = [&](std::vector<std::pair<int, std::string>> rows) {
    rows.insert(rows.begin(), titleScreen.begin(), titleScreen.end());
    return rows;
  };
  const std::vector<Case> cases = {
      {"missing caller log", [](Config& c, std::string&) { c.callerLogPath = "NOSUCH.LOG"; }, true, false, 53,
       {{10, stopTitle},
        {11, std::string(24, ' ') + ">>> PROGRAM ERRORLEVEL: 53 <<<"},
        {13, pathStop13},
        {14, pathStop14}},
       "calloscn: caller log NOSUCH.LOG (item 2): no such file in {board} (stop 53)"},
      {"caller log in a missing directory", [](Config& c, std::string&) { c.callerLogPath = "NODIR\\CALLERS.LOG"; },
       true, false, 76,
       {{10, stopTitle},
        {11, std::string(24, ' ') + ">>> PROGRAM ERRORLEVEL: 76 <<<"},
        {13, pathStop13},
        {14, pathStop14}},
       "calloscn: caller log NODIR\\CALLERS.LOG (item 2): directory NODIR not found (stop 76)"},
      {"lead-in choice 7", [](Config& c, std::string&) { c.leadInChoice = "7"; }, true, false, 20,
       {{10, stopTitle},
        {11, std::string(24, ' ') + ">>> PROGRAM ERRORLEVEL: 20 <<<"},
        {13, pathStop13},
        {14, pathStop14}},
       "calloscn: CALLOSCN.CFG item 6: lead-in choice 7, but 5 is the highest (stop 20)"},
      {"a caller on node 5 of 4",
       [](Config&, std::string& log) { log += logLine("NODE FIVE", "10", "01-02-95", " 5", " 31200"); }, true,
       false, 1,
       {{10, stopTitle},
        {13, std::string(8, ' ') + "ERROR CAUSED BY INCORRECT NUMBER OF NODES, EITHER IN ACTUAL LOG"},
        {14, std::string(8, ' ') + "OR IN CALLOSCN.CFG, PLEASE RAISE NUMBER OF TOTAL NODES IN .CFG!"}},
       "calloscn: CALLERS.LOG line 3: node 5, but item 3 allows 4 (stop 1); the line reads \"NODE FIVE called at "
       "10:15:00 on 01-02-95 using Node  5 @  31200 baud\"; --skip-bad leaves such entries out"},
      {"no configuration file, a key pressed at the prompt", nullptr, false, true, 53,
       {{2, "File not found in line No line number in module CALLOSCN at address 0002:0010"},
        {4, "Hit any key to return to system"}},
       "calloscn: CALLOSCN.CFG: no such file in {board} (run error 53)", false},
      {"an empty caller log path, a key pressed at the prompt",
       [](Config& c, std::string&) { c.callerLogPath = ""; }, true, true, 52,
       withTitle({{9, " Retrieving Data from log"},
                  {11, "Bad file name or number in line No line number in module CALLOSCN at address 000"},
                  {12, "2:0010"},
                  {14, "Hit any key to return to system"}}),
       "calloscn: caller log (item 2): the path is empty (run error 52)"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    Config config;
    std::string log = kLog;
    if (c.arrange) c.arrange(config, log);
    if (c.writeConfig) dir.write("CALLOSCN.CFG", config.text());
    dir.write("CALLERS.LOG", log);
    const PaneRun run = runInTmux(dir, c.pressKeys);
    EXPECT_EQ(run.status, c.status) << c.what;
    std::vector<std::string> screen(25);
    for (const auto& [row, text] : c.rows) screen[static_cast<std::size_t>(row - 1)] = text;
    std::string line = c.line;
    if (const std::size_t at = line.find("{board}"); at != std::string::npos) line.replace(at, 7, dir.path());
    const std::vector<std::string> expected = paneAfterTheLine(screen, c.drawn, c.rows.back().first, line);
    for (std::size_t r = 0; r < 25; ++r) EXPECT_EQ(run.rows[r], expected[r]) << c.what << ": row " << r + 1;
  }
}

// On a terminal too, the line that a run waits for another one goes to
// standard error, and so does the line of a wait that ended in vain; the
// terminal shows the failure report alone. The test holds the board's lock.
TEST(TerminalRunTest, WaitForTheLockIsToldOnStandardError) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("CALLERS.LOG", kLog);
  const int held = testing::holdBoardLock(dir.path());
  ASSERT_GE(held, 0);
  const PaneRun run = runInTmux(dir, true, "--wait 1 2>'" + (dir / "errors") + "'");
  close(held);
  EXPECT_EQ(run.status, 75);
  std::vector<std::string> screen(25);
  // The report is 85 columns wide: the pane wraps it after 80.
  screen[1] = "Path/File access error in line No line number in module CALLOSCN at address 0006";
  screen[2] = ":0018";
  screen[4] = "Hit any key to return to system";
  for (std::size_t r = 0; r < 25; ++r) EXPECT_EQ(run.rows[r], screen[r]) << "row " << r + 1;
  EXPECT_EQ(dir.read("errors"), "Waiting for another run of calloscn in this directory to end...\n"
                                "calloscn: CALLOSCN.LCK: held by process " +
                                    std::to_string(getpid()) + " for 1 s; nothing was written\n");
}

}  // namespace
}  // namespace calloscn
