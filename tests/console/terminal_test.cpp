#include "console/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "console/watched_child.h"

namespace calloscn {
namespace {

// Everything written to the pipe's other end, once every writer has closed it.
std::string readToEnd(int fd) {
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

bool contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

void put(Console& con, int row, int column, std::string_view text) {
  moveCursor(con, row, column);
  write(con, text);
}

// A pseudo-terminal: the program is given its terminal side (the slave),
// and the test types keys and reads the screen on the other (the master).
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave_ < 0) return;
    termios t{};
    tcgetattr(slave_, &t);
    t.c_oflag &= static_cast<tcflag_t>(~OPOST);  // the bytes as written
    tcsetattr(slave_, TCSANOW, &t);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ioctl(slave_, TIOCSWINSZ, &ws);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // False on a machine without pseudo-terminals.
  bool opened() const { return slave_ >= 0; }
  // The program's side.
  int terminal() const { return slave_; }

  // Keys typed on the keyboard. They reach the terminal side a moment
  // later; awaitPendingInput tells when.
  void type(std::string_view keys) {
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // The number of keys waiting to be read on the terminal side.
  int pendingInput() const {
    int n = -1;
    ioctl(slave_, FIONREAD, &n);
    return n;
  }
  // Returns true once at least n keys wait to be read, for keys that
  // nothing else reads meanwhile. While the terminal holds keys back for
  // line editing, they are not counted until a line ends: false at once.
  [[nodiscard]] bool awaitPendingInput(int n) const {
    termios modes{};
    if (tcgetattr(slave_, &modes) != 0 || (modes.c_lflag & ICANON) != 0) return false;
    while (pendingInput() < n) sched_yield();
    return true;
  }

  // Everything written to the terminal side since the last call. A mark
  // written after it comes through the terminal behind it, so the screen
  // is read up to the mark: no output on its way is missed, and no wait
  // for the screen to fall quiet is needed.
  std::string screenOutput() {
    static const std::string kMark = "\x1b[end of test output]";
    if (::write(slave_, kMark.data(), kMark.size()) != static_cast<ssize_t>(kMark.size())) return "(no mark)";
    std::string out;
    char buffer[4096];
    std::size_t at;
    while ((at = out.find(kMark)) == std::string::npos) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return out + "(the screen closed before the mark)";
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out.substr(0, at);
  }

 private:
  int master_ = -1;  // the keyboard and the screen
  int slave_ = -1;   // the program's terminal
};

// ---------------------------------------------------------------------------
// Output that is no terminal: a pipe.

class PipeTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
  void TearDown() override {
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  TerminalFiles files(const char* charset = "UTF-8") {
    TerminalFiles f;
    f.input = -1;
    f.output = fds_[1];
    f.handleSignals = false;
    f.charset = charset;
    return f;
  }
  std::string output() {
    close(fds_[1]);
    fds_[1] = -1;
    return readToEnd(fds_[0]);
  }
  int fds_[2] = {-1, -1};
};

TEST_F(PipeTerminalTest, FinalScreenIsWrittenOnceAsPlainLines) {
  Console con;
  clearScreen(con);
  put(con, 2, 2, "Title  ");
  put(con, 4, 1, "\xDB\xB2 block");
  put(con, 7, 10, "last");
  beep(con);
  {
    Terminal t(files());
    EXPECT_FALSE(t.outputIsTerminal());
    EXPECT_FALSE(t.inputIsTerminal());
    t.frame(con);
    t.show(con);
    t.pauseForKey(con, 0);
    t.finish(con);
    t.finish(con);
  }
  EXPECT_EQ(output(), "\n Title\n\n\xE2\x96\x88\xE2\x96\x93 block\n\n\n         last\n");
}

TEST_F(PipeTerminalTest, FinalScreenInTheLocaleCharacterSet) {
  Console con;
  clearScreen(con);
  put(con, 1, 1, "\x82t\xE9 \x01");
  {
    Terminal t(files("ISO-8859-1"));
    t.finish(con);
  }
  EXPECT_EQ(output(), "\xE9tO o\n");  // Latin-1 lacks theta and the smiley
}

TEST_F(PipeTerminalTest, NothingWhenTheScreenWasNeverCleared) {
  Console con;
  put(con, 24, 1, "never shown");
  {
    Terminal t(files());
    t.show(con);
    t.finish(con);
  }
  EXPECT_EQ(output(), "");
}

TEST_F(PipeTerminalTest, BlankScreenWritesNothing) {
  Console con;
  clearScreen(con);
  {
    Terminal t(files());
    t.finish(con);
  }
  EXPECT_EQ(output(), "");
}

TEST_F(PipeTerminalTest, PlainTextHasNewlineLineEndsAndNoEscapes) {
  {
    Terminal t(files());
    t.writePlain("\r\nFile not found in line\r");
    t.writePlain("\nend\xC4\x1b\a\r\n");
  }
  EXPECT_EQ(output(), "\nFile not found in line\nend\xE2\x94\x80\xE2\x86\x90\xE2\x80\xA2\n");
}

// Without a screen nobody sees the pause, so it is skipped, whatever the
// keyboard; and the failure report's prompt waits for nothing without a
// keyboard. (With a keyboard the prompt is asked only when there is a screen
// too: that is the failure report's test.) Each call runs in a child
// process watched from outside: seen asleep in a wait for a key or for
// time, it fails at once rather than after the 60 seconds.
TEST_F(PipeTerminalTest, TheWaitIsSkippedWithoutAScreen) {
  struct Case {
    const char* keyboard;
    bool present;
    std::string typedAhead;
  };
  const std::vector<Case> cases = {
      {"none", false, ""},
      {"an idle terminal", true, ""},
      {"a terminal with keys typed ahead", true, "ab"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keyboard);
    PseudoTerminal keyboard;
    if (k.present && !keyboard.opened()) GTEST_SKIP() << "no pseudo-terminals on this machine";
    Console con;
    clearScreen(con);
    TerminalFiles f = files();
    f.input = k.present ? keyboard.terminal() : -1;
    Terminal t(f);
    ASSERT_FALSE(t.outputIsTerminal());
    ASSERT_EQ(t.inputIsTerminal(), k.present);
    if (k.present) {
      keyboard.type(k.typedAhead);
      ASSERT_TRUE(keyboard.awaitPendingInput(static_cast<int>(k.typedAhead.size())))
          << "the keys are held for line editing";
    }

    testing::WatchedChild child([&] {
      t.pauseForKey(con, 60);
      t.pauseForKey(con, 0);
      if (!k.present) t.awaitKeyPress();
      return 0;
    });
    std::optional<testing::Sleep> waited =
        child.watchUntil([](const testing::Sleep& s) { return testing::isAWait(s.syscall); });
    EXPECT_FALSE(waited) << "the call waited: " << testing::describe(*waited);
    EXPECT_TRUE(child.exitedCleanly()) << "status " << child.status();
    if (k.present) {
      EXPECT_EQ(keyboard.pendingInput(), static_cast<int>(k.typedAhead.size())) << "no key was read";
    }
  }
  EXPECT_EQ(output(), "") << "nothing is shown";
}

// ---------------------------------------------------------------------------
// A terminal: a pseudo-terminal whose other side the test reads.

class PtyTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pty_.opened()) GTEST_SKIP() << "no pseudo-terminals on this machine";
    slave_ = pty_.terminal();
  }
  TerminalFiles files() {
    TerminalFiles f;
    f.input = slave_;
    f.output = slave_;
    f.handleSignals = false;
    f.charset = "UTF-8";
    return f;
  }
  int pendingInput() const { return pty_.pendingInput(); }
  std::string screenOutput() { return pty_.screenOutput(); }
  PseudoTerminal pty_;
  int slave_ = -1;
};

TEST_F(PtyTerminalTest, FirstShowClearsThenDrawsInUtf8AndPlacesTheCursor) {
  Console con;
  clearScreen(con);
  put(con, 2, 2, "Hello \x01\xCD");
  TeletypeState tty;
  moveCursor(con, 5, 1);
  teletype(con, tty, "\x1b[1;31mR");
  Terminal t(files());
  EXPECT_TRUE(t.outputIsTerminal());
  EXPECT_TRUE(t.inputIsTerminal());
  t.show(con);
  std::string out = screenOutput();
  EXPECT_EQ(out.find("\x1b[?25l"), 0u);
  EXPECT_TRUE(contains(out, "\x1b[H\x1b[2J"));
  EXPECT_TRUE(contains(out, "\x1b[2;2HHello \xE2\x98\xBA\xE2\x95\x90"));
  EXPECT_TRUE(contains(out, "\x1b[5;1H\x1b[0;1;31mR\x1b[0m"));
  EXPECT_TRUE(contains(out, "\x1b[5;2H\x1b[?25h"));  // the cursor stands behind the R
  EXPECT_FALSE(contains(out, "\x1b[?1049h"));        // no alternate screen
  EXPECT_FALSE(contains(out, "\a"));
}

TEST_F(PtyTerminalTest, OnlyChangedCellsAreRedrawn) {
  Console con;
  clearScreen(con);
  put(con, 2, 2, "Hello world");
  put(con, 20, 1, "Processing Caller: 41");
  Terminal t(files());
  t.show(con);
  screenOutput();

  t.show(con);
  EXPECT_EQ(screenOutput(), "") << "nothing changed";

  put(con, 20, 21, "2");
  t.show(con);
  std::string out = screenOutput();
  EXPECT_FALSE(contains(out, "Hello"));
  EXPECT_FALSE(contains(out, "Processing"));
  EXPECT_FALSE(contains(out, "\x1b[2J"));
  EXPECT_TRUE(contains(out, "\x1b[20;21H2"));
}

TEST_F(PtyTerminalTest, BeepsSoundOncePerBell) {
  Console con;
  clearScreen(con);
  Terminal t(files());
  t.show(con);
  screenOutput();
  beep(con);
  beep(con);
  t.show(con);
  t.show(con);
  std::string out = screenOutput();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), 2);
}

TEST_F(PtyTerminalTest, FramesAreThrottledButShowDrawsAtOnce) {
  Console con;
  clearScreen(con);
  Terminal t(files());
  t.show(con);
  screenOutput();
  for (int i = 0; i < 100000; ++i) {
    moveCursor(con, 10, 2);
    writeNumber(con, i);
    t.frame(con);
  }
  put(con, 12, 2, "done");
  t.show(con);
  std::string out = screenOutput();
  EXPECT_TRUE(contains(out, "\x1b[12;2Hdone"));
  EXPECT_LT(out.size(), 100000u) << "not every change is drawn";
}

TEST_F(PtyTerminalTest, BeforeTheFirstClearNothingIsDrawn) {
  Console con;
  put(con, 24, 1, "unseen");
  Terminal t(files());
  t.show(con);
  t.writePlain("\r\nOverflow in line\r\n");
  EXPECT_EQ(screenOutput(), "\r\nOverflow in line\r\n");
}

TEST_F(PtyTerminalTest, KeyboardIsQuietWhileTheTerminalRunsAndRestoredAfter) {
  termios before{};
  tcgetattr(slave_, &before);
  ASSERT_TRUE(before.c_lflag & ICANON);
  {
    Terminal t(files());
    termios during{};
    tcgetattr(slave_, &during);
    EXPECT_FALSE(during.c_lflag & ICANON);
    EXPECT_FALSE(during.c_lflag & ECHO);
    EXPECT_TRUE(during.c_lflag & ISIG);
  }
  termios after{};
  tcgetattr(slave_, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

// The waits below run in a child process that the test watches: a key is
// typed once the child is seen asleep in the wait, and a child seen waiting
// on after its key came is killed and fails the test instead of hanging it.

TEST_F(PtyTerminalTest, OnlyAKeyPressedDuringTheWaitEndsItAndStaysUnread) {
  Console con;
  clearScreen(con);
  Terminal t(files());
  pty_.type("a");  // typed before the wait
  ASSERT_TRUE(pty_.awaitPendingInput(1)) << "the keys are held for line editing";
  testing::WatchedChild child([&] {
    t.pauseForKey(con, 0);  // no time limit: only a new key ends it
    return 0;
  });
  // Whatever the wait sleeps in between its looks at the keyboard, it has
  // counted the keys already there by its first sleep.
  const auto inTheWait = [](const testing::Sleep& s) { return testing::isAWait(s.syscall); };
  ASSERT_TRUE(child.watchUntil(inTheWait)) << "a key typed before the wait ended it";
  ASSERT_EQ(pendingInput(), 1) << "the key typed before stays unread";

  pty_.type("b");
  while (pendingInput() < 2 && !child.ended()) sched_yield();
  // The wait looks at the keyboard again before each sleep. Two more sleeps
  // than it had when b was already there mean it looked after b came, and
  // waited on.
  const long sleepsBeforeB = child.switches().value_or(0);
  std::optional<testing::Sleep> waitedOn = child.watchUntil(
      [&](const testing::Sleep& s) { return inTheWait(s) && s.switches >= sleepsBeforeB + 2; });
  EXPECT_FALSE(waitedOn) << "b did not end the wait: " << testing::describe(*waitedOn);
  EXPECT_TRUE(child.exitedCleanly()) << "status " << child.status();

  EXPECT_EQ(pendingInput(), 2) << "both keys are still there to read";
  char keys[2] = {};
  ASSERT_EQ(read(slave_, keys, 2), 2);
  EXPECT_EQ(std::string(keys, 2), "ab");
}

TEST_F(PtyTerminalTest, KeyPromptDiscardsTypedAheadKeysAndDoesNotEcho) {
  Terminal t(files());
  pty_.type("xy");
  ASSERT_TRUE(pty_.awaitPendingInput(2)) << "the keys are held for line editing";
  testing::WatchedChild child([&] {
    t.awaitKeyPress();
    return 0;
  });
  // After its short pause the prompt throws the typed-ahead keys away and
  // reads one key from the keyboard.
  const int keyboard = slave_;
  const auto readingTheKey = [keyboard](const testing::Sleep& s) {
    return s.syscall == SYS_read && s.descriptor == keyboard;
  };
  ASSERT_TRUE(child.watchUntil(readingTheKey)) << "the prompt ended without a key";
  EXPECT_EQ(pendingInput(), 0) << "x and y were discarded";
  termios modes{};
  ASSERT_EQ(tcgetattr(slave_, &modes), 0);
  ASSERT_FALSE(modes.c_lflag & ICANON) << "a key alone would not end the read";
  EXPECT_FALSE(modes.c_lflag & ECHO);

  // Asleep in the read again after z came, the prompt would be waiting for
  // more than one key.
  const long sleepsBeforeZ = child.switches().value_or(0);
  pty_.type("z");
  std::optional<testing::Sleep> readOn = child.watchUntil(
      [&](const testing::Sleep& s) { return readingTheKey(s) && s.switches > sleepsBeforeZ; });
  EXPECT_FALSE(readOn) << "z did not end the prompt: " << testing::describe(*readOn);
  EXPECT_TRUE(child.exitedCleanly()) << "status " << child.status();
  EXPECT_EQ(pendingInput(), 0) << "z was read";
  EXPECT_EQ(screenOutput(), "") << "no echo";
}

// A quiet terminal on a terminal that is keyboard and screen: nothing is
// written, whatever is asked, the keyboard's modes stay as they are, and
// neither the pause nor the failure report's prompt waits (watched from
// outside, as above).
TEST_F(PtyTerminalTest, AQuietTerminalShowsNothingAndWaitsForNoKey) {
  termios before{};
  ASSERT_EQ(tcgetattr(slave_, &before), 0);
  Console con;
  clearScreen(con);
  put(con, 3, 1, "bulletin");
  beep(con);
  TerminalFiles f = files();
  f.quiet = true;
  {
    Terminal t(f);
    EXPECT_FALSE(t.outputIsTerminal());
    EXPECT_FALSE(t.inputIsTerminal());
    termios during{};
    ASSERT_EQ(tcgetattr(slave_, &during), 0);
    EXPECT_EQ(during.c_lflag, before.c_lflag) << "the keyboard's modes are left alone";
    // A line typed ahead, which the prompt would throw away.
    pty_.type("k\n");
    while (pendingInput() < 2) sched_yield();
    testing::WatchedChild child([&] {
      t.frame(con);
      t.show(con);
      t.writePlain("\r\nFile not found\r\n");
      t.pauseForKey(con, 60);
      t.pauseForKey(con, 0);
      t.awaitKeyPress();
      t.finish(con);
      return 0;
    });
    std::optional<testing::Sleep> waited =
        child.watchUntil([](const testing::Sleep& s) { return testing::isAWait(s.syscall); });
    EXPECT_FALSE(waited) << "the call waited: " << testing::describe(*waited);
    EXPECT_TRUE(child.exitedCleanly()) << "status " << child.status();
    EXPECT_EQ(t.leadBelowScreen(slave_), "") << "no screen to stand below";
  }
  EXPECT_EQ(pendingInput(), 2) << "the line typed ahead is still there";
  EXPECT_EQ(screenOutput(), "k\n") << "only the terminal's own echo of the line";
}

TEST_F(PtyTerminalTest, FinishLeavesTheLastScreenAndTheCursor) {
  Console con;
  clearScreen(con);
  put(con, 3, 1, "bulletin");
  moveCursor(con, 24, 1);
  {
    Terminal t(files());
    t.finish(con);
  }
  std::string out = screenOutput();
  EXPECT_TRUE(contains(out, "bulletin"));
  EXPECT_EQ(out.substr(out.size() - 13), "\x1b[24;1H\x1b[?25h");
}

// A message after the run on the same terminal starts below the screen's
// last row, so it never stands over the final screen; once below, further
// messages follow it. The screen's last row is the window's, up to 25.
TEST_F(PtyTerminalTest, MessageOnTheSameTerminalStartsBelowTheScreen) {
  for (const unsigned short rows : {25, 40, 20}) {
    SCOPED_TRACE(rows);
    winsize ws{};
    ws.ws_row = rows;
    ws.ws_col = 80;
    ASSERT_EQ(ioctl(slave_, TIOCSWINSZ, &ws), 0);
    Console con;
    clearScreen(con);
    put(con, 25, 1, "the last row");
    moveCursor(con, 24, 1);
    const int sameTerminal = dup(slave_);  // as standard error is
    ASSERT_GE(sameTerminal, 0);
    {
      Terminal t(files());
      t.finish(con);
      ASSERT_TRUE(screenOutput().ends_with("\x1b[?25h")) << "the screen is drawn and the cursor shown";
      t.writeBelowScreen(sameTerminal, "calloscn: one\n");
      t.writeBelowScreen(sameTerminal, "calloscn: two\n");
    }
    close(sameTerminal);
    const std::string last = std::to_string(std::min<int>(rows, 25));
    EXPECT_EQ(screenOutput(), "\x1b[" + last + ";1H\r\ncalloscn: one\ncalloscn: two\n");
  }
}

TEST_F(PtyTerminalTest, MessageElsewhereOrBeforeAnyScreenIsWrittenAsItIs) {
  PseudoTerminal other;
  ASSERT_TRUE(other.opened());
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  {
    Console con;
    clearScreen(con);
    put(con, 1, 1, "drawn");
    Terminal t(files());
    t.finish(con);
    screenOutput();
    t.writeBelowScreen(other.terminal(), "another terminal\n");
    t.writeBelowScreen(pipeFds[1], "a pipe\n");
  }
  close(pipeFds[1]);
  EXPECT_EQ(screenOutput(), "") << "nothing on the screen's terminal";
  EXPECT_EQ(other.screenOutput(), "another terminal\n");
  EXPECT_EQ(readToEnd(pipeFds[0]), "a pipe\n");
  close(pipeFds[0]);

  // Before the screen is first cleared the terminal shows what it showed
  // before the run, and plain lines go at its cursor.
  Console never;
  const int sameTerminal = dup(slave_);
  {
    Terminal t(files());
    t.writePlain("\r\nFile not found\r\n");
    t.finish(never);
    t.writeBelowScreen(sameTerminal, "calloscn: the line\n");
  }
  close(sameTerminal);
  EXPECT_EQ(screenOutput(), "\r\nFile not found\r\ncalloscn: the line\n");
}

TEST_F(PtyTerminalTest, SignalRestoresTheTerminalAndEndsTheProcess) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TerminalFiles f = files();
    f.handleSignals = true;
    Terminal t(f);
    Console con;
    clearScreen(con);
    put(con, 1, 1, "drawn");
    t.show(con);
    raise(SIGTERM);
    _exit(0);  // not reached: the signal ends the process
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
  }
  termios after{};
  tcgetattr(slave_, &after);
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ECHO);
  std::string out = screenOutput();
  EXPECT_TRUE(contains(out, "drawn"));
  EXPECT_EQ(out.substr(out.size() - 10), "\x1b[0m\x1b[?25h");
}

}  // namespace
}  // namespace calloscn
