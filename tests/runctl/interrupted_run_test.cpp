// A run cut short by SIGINT, SIGTERM, SIGHUP or SIGQUIT while it writes its
// reports: the program's own run sequence in a child process, held inside
// the flush of the plain bulletin's temporary file until the signal comes.
// The run ends by the signal itself, no temporary file is left, the reports
// not yet replaced are as they were, and a terminal gets its modes back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/terminal.h"
#include "runctl/run_sequence.h"
#include "support/board.h"
#include "system/sysio.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::logLine;
using testing::ScratchDir;

const std::string kOldStatistics = "the statistics of the last run\r\n";
const std::string kOldPlain = "last night's plain bulletin\r\n";
const std::string kOldColour = "last night's colour bulletin\r\n";

// In the child: where it tells the parent that it is held, and how many
// files it has flushed.
int gHeldPipe = -1;
int gFilesFlushed = 0;

// The flush of the second report, the plain bulletin, never ends: the
// child says so and waits for the signal.
int holdingFsync(int fd) {
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ++gFilesFlushed == 2) {
    const char held = 'h';
    if (::write(gHeldPipe, &held, 1) != 1) _exit(124);
    for (;;) pause();
  }
  return realSysCalls().fsync(fd);
}

struct Interrupted {
  bool held = false;         // the child reached the plain bulletin's flush
  int waitStatus = 0;
  std::string screen;        // what the child wrote to the terminal
  bool modesBack = false;    // the terminal is canonical and echoes again
  std::string errors;        // what the child wrote to standard error
};

// Runs the board in dir in a child, on a pseudo-terminal or with
// /dev/null for keyboard and screen, and sends it sig once it is held.
Interrupted interruptWritePhase(const ScratchDir& dir, int sig, int master, int slave) {
  int held[2];
  EXPECT_EQ(pipe2(held, O_CLOEXEC), 0);
  int errors[2];
  EXPECT_EQ(pipe2(errors, O_CLOEXEC), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(held[0]);
    dup2(errors[1], 2);
    gHeldPipe = held[1];
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT would leave a core file
    if (chdir(dir.path().c_str()) != 0) _exit(125);
    sysCalls().fsync = holdingFsync;
    const int devNull = open("/dev/null", O_RDWR);
    TerminalFiles files;
    files.input = slave >= 0 ? slave : devNull;
    files.output = slave >= 0 ? slave : devNull;
    files.charset = "UTF-8";
    Console con;
    Terminal term(files);
    runStatistics(con, term);
    _exit(123);  // the run was not held
  }
  close(held[1]);
  close(errors[1]);
  Interrupted result;
  std::vector<pollfd> fds = {{held[0], POLLIN, 0}};
  if (master >= 0) fds.push_back({master, POLLIN, 0});
  char buffer[4096];
  while (!result.held) {
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds.size() > 1 && (fds[1].revents & POLLIN) != 0) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) result.screen.append(buffer, static_cast<std::size_t>(n));
    }
    if (fds[0].revents != 0) {
      char c;
      if (read(held[0], &c, 1) != 1) break;  // the child ended without being held
      result.held = true;
    }
  }
  close(held[0]);
  if (result.held) kill(child, sig);
  waitpid(child, &result.waitStatus, 0);
  for (ssize_t n; (n = read(errors[0], buffer, sizeof buffer)) > 0;) {
    result.errors.append(buffer, static_cast<std::size_t>(n));
  }
  close(errors[0]);
  if (slave >= 0) {
    termios after{};
    tcgetattr(slave, &after);
    result.modesBack = (after.c_lflag & ICANON) != 0 && (after.c_lflag & ECHO) != 0;
  }
  return result;
}

// The child's last bytes on the terminal, once every side of it is closed.
std::string rest(int master) {
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(master, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

TEST(InterruptedRunTest, ASignalWhileReportsAreWrittenLeavesNoTemporaryFile) {
  for (const bool onTerminal : {false, true}) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      SCOPED_TRACE(std::string(strsignal(sig)) + (onTerminal ? ", on a terminal" : ", without a terminal"));
      ScratchDir dir;
      Config config;
      config.plainBulletinPath = "BULLS\\PLAIN.BBS";
      dir.write("CALLOSCN.CFG", config.text());
      dir.write("CALLERS.LOG", logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400"));
      dir.write("CALLOSCN.LOG", kOldStatistics);
      dir.write("BULLS/PLAIN.BBS", kOldPlain);
      dir.write("COLOUR.BBS", kOldColour);

      int master = -1;
      int slave = -1;
      if (onTerminal) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0) GTEST_SKIP() << "no pseudo-terminals on this machine";
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
      }
      Interrupted run = interruptWritePhase(dir, sig, master, slave);
      if (onTerminal) {
        close(slave);
        run.screen += rest(master);
        close(master);
      }

      ASSERT_TRUE(run.held) << "wait status " << run.waitStatus;
      ASSERT_TRUE(WIFSIGNALED(run.waitStatus)) << "wait status " << run.waitStatus;
      EXPECT_EQ(WTERMSIG(run.waitStatus), sig);
      EXPECT_EQ(testing::temporaryFiles(dir), std::vector<std::string>{});
      EXPECT_NE(dir.read("CALLOSCN.LOG"), kOldStatistics) << "the report finished before stays";
      EXPECT_EQ(dir.read("BULLS/PLAIN.BBS"), kOldPlain);
      EXPECT_EQ(dir.read("COLOUR.BBS"), kOldColour);
      const std::string signalWords = sig == SIGINT    ? "SIGINT (interrupt)"
                                      : sig == SIGTERM ? "SIGTERM (terminated)"
                                      : sig == SIGHUP  ? "SIGHUP (hangup)"
                                                       : "SIGQUIT (quit)";
      EXPECT_EQ(run.errors, "calloscn: BULLS\\PLAIN.BBS (item 4): ended by " + signalWords +
                                "; CALLOSCN.LOG was replaced, both bulletins kept\n");
      if (onTerminal) {
        EXPECT_TRUE(run.modesBack);
        EXPECT_TRUE(run.screen.ends_with("\x1b[0m\x1b[?25h")) << "colours reset and the cursor shown";
      }
    }
  }
}

}  // namespace
}  // namespace calloscn
