// The program on a real terminal: a detached tmux session of 80 x 25 runs
// it, and the pane is read back as the user would see it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "support/board.h"

namespace calloscn {
namespace {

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
  int status = -1;
  std::vector<std::string> rows;
};

// Runs the program in dir inside a fresh tmux server and returns the pane's
// rows after it has ended, and its exit status.
PaneRun runInTmux(const ScratchDir& dir) {
  const std::string server = "calloscn-test-" + std::to_string(getpid());
  const std::string tmux = "tmux -u -L " + server + " ";
  const std::string statusFile = dir / "exit-status";
  const std::string inner = "cd '" + dir.path() + "' && LC_ALL=C.UTF-8 '" CALLOSCN_BINARY "'; echo $? > '" +
                            statusFile + "'; sleep 60";
  std::system((tmux + "kill-server 2>/dev/null").c_str());
  const std::string start = "TERM=xterm-256color " + tmux + "new-session -d -x 80 -y 25 \"" + inner + "\"";
  EXPECT_EQ(std::system(start.c_str()), 0);
  PaneRun run;
  for (int i = 0; i < 300 && !std::filesystem::exists(statusFile); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  run.status = std::atoi(dir.read("exit-status").c_str());
  run.rows = testing::screenLines(capture(tmux + "capture-pane -p"));
  std::system((tmux + "kill-server 2>/dev/null").c_str());
  run.rows.resize(25);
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

TEST(TerminalRunTest, MissingCallerLogShowsTheStopScreen) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  ScratchDir dir;
  std::filesystem::copy(CALLOSCN_SOURCE_DIR "/examples/board", dir.path(), std::filesystem::copy_options::recursive);
  std::filesystem::remove(dir / "CALLERS.LOG");
  const PaneRun run = runInTmux(dir);
  EXPECT_EQ(run.status, 53);
  EXPECT_EQ(run.rows[9], std::string(24, ' ') + "*** ERROR IN CALLOSCN.CFG! ***");
  EXPECT_EQ(run.rows[10], std::string(24, ' ') + ">>> PROGRAM ERRORLEVEL: 53 <<<");
  EXPECT_FALSE(dir.exists("CALLOSCN.LOG"));
}

}  // namespace
}  // namespace calloscn
