#include "console/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace calloscn {
namespace {

// Everything readable from fd until it stays quiet for a moment.
std::string drain(int fd) {
  std::string out;
  char buffer[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0 || (p.revents & POLLIN) == 0) break;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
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

// ---------------------------------------------------------------------------
// Output that is no terminal: a pipe.

class PipeTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
  }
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
    return drain(fds_[0]);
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

TEST_F(PipeTerminalTest, TheWaitIsSkippedWithoutAScreen) {
  Console con;
  clearScreen(con);
  Terminal t(files());
  auto start = std::chrono::steady_clock::now();
  t.pauseForKey(con, 60);
  t.awaitKeyPress();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// ---------------------------------------------------------------------------
// A terminal: a pseudo-terminal whose other side the test reads.

class PtyTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) GTEST_SKIP() << "no pseudo-terminals on this machine";
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    termios t{};
    tcgetattr(slave_, &t);
    t.c_oflag &= static_cast<tcflag_t>(~OPOST);  // the bytes as written
    tcsetattr(slave_, TCSANOW, &t);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ioctl(slave_, TIOCSWINSZ, &ws);
  }
  void TearDown() override {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  TerminalFiles files() {
    TerminalFiles f;
    f.input = slave_;
    f.output = slave_;
    f.handleSignals = false;
    f.charset = "UTF-8";
    return f;
  }
  int pendingInput() {
    int n = -1;
    ioctl(slave_, FIONREAD, &n);
    return n;
  }
  int master_ = -1;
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
  std::string out = drain(master_);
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
  drain(master_);

  t.show(con);
  EXPECT_EQ(drain(master_), "") << "nothing changed";

  put(con, 20, 21, "2");
  t.show(con);
  std::string out = drain(master_);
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
  drain(master_);
  beep(con);
  beep(con);
  t.show(con);
  t.show(con);
  std::string out = drain(master_);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), 2);
}

TEST_F(PtyTerminalTest, FramesAreThrottledButShowDrawsAtOnce) {
  Console con;
  clearScreen(con);
  Terminal t(files());
  t.show(con);
  drain(master_);
  for (int i = 0; i < 100000; ++i) {
    moveCursor(con, 10, 2);
    writeNumber(con, i);
    t.frame(con);
  }
  put(con, 12, 2, "done");
  t.show(con);
  std::string out = drain(master_);
  EXPECT_TRUE(contains(out, "\x1b[12;2Hdone"));
  EXPECT_LT(out.size(), 100000u) << "not every change is drawn";
}

TEST_F(PtyTerminalTest, BeforeTheFirstClearNothingIsDrawn) {
  Console con;
  put(con, 24, 1, "unseen");
  Terminal t(files());
  t.show(con);
  t.writePlain("\r\nOverflow in line\r\n");
  EXPECT_EQ(drain(master_), "\r\nOverflow in line\r\n");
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

TEST_F(PtyTerminalTest, OnlyAKeyPressedDuringTheWaitEndsItAndStaysUnread) {
  Console con;
  clearScreen(con);
  Terminal t(files());
  ASSERT_EQ(::write(master_, "a", 1), 1);  // typed before the wait
  for (int i = 0; i < 100 && pendingInput() < 1; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(pendingInput(), 1);
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ssize_t n = ::write(master_, "b", 1);
    (void)n;
  });
  t.pauseForKey(con, 0);  // no time limit: only a new key ends it
  int waiting = pendingInput();
  typist.join();
  EXPECT_EQ(waiting, 2) << "both keys are still there to read";
  char keys[2] = {};
  ASSERT_EQ(read(slave_, keys, 2), 2);
  EXPECT_EQ(std::string(keys, 2), "ab");
}

TEST_F(PtyTerminalTest, KeyPromptDiscardsTypedAheadKeysAndDoesNotEcho) {
  Terminal t(files());
  ASSERT_EQ(::write(master_, "xy", 2), 2);
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ssize_t n = ::write(master_, "z", 1);
    (void)n;
  });
  t.awaitKeyPress();
  typist.join();
  EXPECT_EQ(pendingInput(), 0) << "the typed-ahead keys were discarded, z was read";
  EXPECT_EQ(drain(master_), "") << "no echo";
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
  std::string out = drain(master_);
  EXPECT_TRUE(contains(out, "bulletin"));
  EXPECT_EQ(out.substr(out.size() - 13), "\x1b[24;1H\x1b[?25h");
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
  std::string out = drain(master_);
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
  out += drain(master_);
  EXPECT_TRUE(contains(out, "drawn"));
  EXPECT_EQ(out.substr(out.size() - 10), "\x1b[0m\x1b[?25h");
}

}  // namespace
}  // namespace calloscn
