#include "console/terminal_restore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace calloscn {
namespace {

const std::string kReset = "\x1b[0m\x1b[?25h";

struct ChildEnd {
  int status = -1;
  std::string output;  // what the child wrote to its screen (a pipe)
};

// Runs body in a child process whose screen is the write end of a pipe, and
// returns how the child ended and everything it wrote. body must end the
// child (by a signal, exit() or _exit()); returning from it counts as
// _exit(99).
ChildEnd inChild(const std::function<void(int screen)>& body) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  ChildEnd end;
  pid_t child = fork();
  EXPECT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT would leave a core file
    body(fds[1]);
    _exit(99);
  }
  close(fds[1]);
  char buffer[256];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) end.output.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  EXPECT_EQ(waitpid(child, &end.status, 0), child);
  return end;
}

// ---------------------------------------------------------------------------
// A signal while the restore is held.

TEST(TerminalRestore, EachSignalResetsTheScreenAndEndsTheProcessByItself) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    ChildEnd end = inChild([sig](int screen) {
      TerminalRestore restore(-1, screen);
      restore.screenDrawn();
      raise(sig);
      _exit(0);  // not reached: the signal ends the process
    });
    ASSERT_TRUE(WIFSIGNALED(end.status)) << "status " << end.status;
    EXPECT_EQ(WTERMSIG(end.status), sig);
    EXPECT_EQ(end.output, kReset);
  }
}

TEST(TerminalRestore, NothingIsWrittenBeforeTheScreenWasDrawn) {
  ChildEnd end = inChild([](int screen) {
    TerminalRestore restore(-1, screen);
    raise(SIGTERM);
    _exit(0);
  });
  ASSERT_TRUE(WIFSIGNALED(end.status));
  EXPECT_EQ(WTERMSIG(end.status), SIGTERM);
  EXPECT_EQ(end.output, "");
}

TEST(TerminalRestore, AnIgnoredSignalStaysIgnored) {
  ChildEnd end = inChild([](int screen) {
    signal(SIGHUP, SIG_IGN);  // as under nohup
    TerminalRestore restore(-1, screen);
    restore.screenDrawn();
    raise(SIGHUP);
    _exit(3);
  });
  ASSERT_TRUE(WIFEXITED(end.status)) << "status " << end.status;
  EXPECT_EQ(WEXITSTATUS(end.status), 3);
  EXPECT_EQ(end.output, "") << "the ignored signal did not reach a handler";
}

int gOwnHandlerScreen = -1;  // where the child's own SIGTERM handler writes

TEST(TerminalRestore, GivenUpItLeavesTheActionsFromBefore) {
  ChildEnd end = inChild([](int screen) {
    gOwnHandlerScreen = screen;
    signal(SIGTERM, [](int) {
      ssize_t n = ::write(gOwnHandlerScreen, "own handler", 11);
      (void)n;
      _exit(5);
    });
    {
      TerminalRestore restore(-1, screen);
      restore.screenDrawn();
    }
    raise(SIGTERM);
    _exit(0);
  });
  ASSERT_TRUE(WIFEXITED(end.status)) << "status " << end.status;
  EXPECT_EQ(WEXITSTATUS(end.status), 5);
  EXPECT_EQ(end.output, "own handler");
}

TEST(TerminalRestore, HeldWhileAnObjectHoldsIt) {
  EXPECT_FALSE(TerminalRestore::held());
  {
    TerminalRestore restore(-1, -1);
    EXPECT_TRUE(TerminalRestore::held());
  }
  EXPECT_FALSE(TerminalRestore::held());
}

// ---------------------------------------------------------------------------
// exit() while the restore is held.

TEST(TerminalRestore, ExitResetsTheScreenOnlyWhileHeld) {
  ChildEnd held = inChild([](int screen) {
    static TerminalRestore* restore = nullptr;  // never destroyed: still held at exit()
    restore = new TerminalRestore(-1, screen);
    restore->screenDrawn();
    std::exit(0);
  });
  ASSERT_TRUE(WIFEXITED(held.status));
  EXPECT_EQ(WEXITSTATUS(held.status), 0);
  EXPECT_EQ(held.output, kReset);

  ChildEnd givenUp = inChild([](int screen) {
    {
      TerminalRestore restore(-1, screen);
      restore.screenDrawn();
    }
    std::exit(0);
  });
  ASSERT_TRUE(WIFEXITED(givenUp.status));
  EXPECT_EQ(givenUp.output, "");
}

// ---------------------------------------------------------------------------
// The keyboard's modes, on a pseudo-terminal.

class TerminalRestoreKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) GTEST_SKIP() << "no pseudo-terminals on this machine";
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
  }
  void TearDown() override {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  // Ends a child that quietened the keyboard, told the restore `changed`,
  // by SIGINT; returns the keyboard's line flags afterwards.
  tcflag_t flagsAfterSignal(bool changed) {
    int keyboard = slave_;
    ChildEnd end = inChild([keyboard, changed](int screen) {
      termios saved{};
      tcgetattr(keyboard, &saved);
      TerminalRestore restore(keyboard, screen);
      restore.keepKeyboardModes(saved);
      termios quiet = saved;
      quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
      tcsetattr(keyboard, TCSANOW, &quiet);
      restore.keyboardModesChanged(changed);
      raise(SIGINT);
      _exit(0);
    });
    EXPECT_TRUE(WIFSIGNALED(end.status));
    termios after{};
    tcgetattr(slave_, &after);
    return after.c_lflag;
  }
  int master_ = -1;
  int slave_ = -1;
};

TEST_F(TerminalRestoreKeyboardTest, TheModesFromBeforeAreSetAgain) {
  tcflag_t flags = flagsAfterSignal(true);
  EXPECT_TRUE(flags & ICANON);
  EXPECT_TRUE(flags & ECHO);
}

TEST_F(TerminalRestoreKeyboardTest, ModesNotChangedByTheProgramAreLeftAlone) {
  tcflag_t flags = flagsAfterSignal(false);
  EXPECT_FALSE(flags & ICANON) << "the restore only undoes what the program says it did";
}

}  // namespace
}  // namespace calloscn
