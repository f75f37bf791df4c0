// The board changed by another process while a run goes on: a second run
// in the same directory, a caller log cut or extended under the scan.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/syscall.h>

#include <cerrno>

#include "console/console.h"
#include "console/terminal.h"
#include "console/watched_child.h"
#include "runctl/run_sequence.h"
#include "support/board.h"
#include "system/sysio.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::ScratchDir;

const std::string kWaitingLine = "Waiting for another run of calloscn in this directory to end...\n";

const std::string kLog = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400") +
                         logLine("SMITH, MARY", "09", "01-01-95", " 2", "  9600");

// Reads the pipe until a whole line has come or the writer has closed it.
std::string readFirstLine(int fd) {
  std::string text;
  char buf[4096];
  while (text.find('\n') == std::string::npos) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

std::string readToEnd(int fd) {
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buf, static_cast<std::size_t>(n));
  }
}

// A run that finds another one under way in its board waits for it, and
// says so before it reads anything; the run after it is a whole normal run.
TEST(ConcurrentBoardTest, SecondRunWaitsForTheFirstToEnd) {
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("CALLERS.LOG", kLog);

  // The test stands for the first run: it holds the board's lock.
  const int held = open((dir / "CALLOSCN.CFG").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);

  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  const pid_t pid = testing::startProgram(dir.path(), out[1], out[1]);
  close(out[1]);

  std::string output = readFirstLine(out[0]);
  EXPECT_EQ(output, kWaitingLine);
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the second run is waiting";
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"CALLERS.LOG", "CALLOSCN.CFG"})) << "nothing written yet";

  close(held);
  output += readToEnd(out[0]);
  close(out[0]);
  int wstatus = 0;
  ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
  ASSERT_TRUE(WIFEXITED(wstatus)) << "signal " << WTERMSIG(wstatus);
  EXPECT_EQ(WEXITSTATUS(wstatus), 0) << output;
  for (const char* report : {"CALLOSCN.LOG", "PLAIN.BBS", "COLOUR.BBS"}) EXPECT_TRUE(dir.exists(report)) << report;

  // A run that did not have to wait shows the same, without the line.
  const ProgramRun alone = testing::runProgram(dir.path());
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(alone.errors, "");
  EXPECT_NE(alone.output, "");
  EXPECT_EQ(alone.output.find("Waiting"), std::string::npos) << alone.output;
  EXPECT_EQ(output, kWaitingLine + alone.output);
}

// A pipe whose ends are closed at the end of the test.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) std::abort();
    read = ends[0];
    write = ends[1];
  }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void closeRead() {
    if (read >= 0) close(read);
    read = -1;
  }
  void closeWrite() {
    if (write >= 0) close(write);
    write = -1;
  }
};

// Writes to the pipe until it holds no more, and returns the bytes written.
// A process that writes to it afterwards waits until they are read.
std::size_t fill(const Pipe& pipe) {
  const int flags = fcntl(pipe.write, F_GETFL);
  if (flags < 0 || fcntl(pipe.write, F_SETFL, flags | O_NONBLOCK) != 0) std::abort();
  std::size_t filled = 0;
  const std::string page(4096, '.');
  for (const std::size_t size : {page.size(), std::size_t{1}}) {
    for (;;) {
      const ssize_t n = ::write(pipe.write, page.data(), size);
      if (n > 0) {
        filled += static_cast<std::size_t>(n);
      } else if (n < 0 && errno != EINTR) {
        break;
      }
    }
  }
  if (errno != EAGAIN || fcntl(pipe.write, F_SETFL, flags) != 0) std::abort();
  return filled;
}

const std::string kLateCall = logLine("LATE CALLER", "22", "02-29-96", " 3", " 14400");

// The statistics log of the board after a run on kLog, and after a run on
// kLog and kLateCall: 2400 and 9600 baud, hours 14 and 9, a Monday
// (25 December 1995) and a Sunday (1 January 1995); then 14400 baud, hour
// 22 and a Thursday (29 February 1996) as well. The rates are those of
// Config{}, whose slots 5, 7 and 8 are unused.
struct StatisticsLine {
  const char* label;
  int twoCalls;
  int threeCalls;
};

const StatisticsLine kStatistics[] = {
    {" 300  baud calls", 0, 0},    {" 2400  baud calls", 1, 1},  {" 9600  baud calls", 1, 1},
    {" 14400  baud calls", 0, 1},  {" 28800  baud calls", 0, 0}, {"Calls on Sunday", 1, 1},
    {"Calls on Monday", 1, 1},     {"Calls on Tuesday", 0, 0},   {"Calls on Wednesday", 0, 0},
    {"Calls on Thursday", 0, 1},   {"Calls on Friday", 0, 0},    {"Calls on Saturday", 0, 0},
    {"12:00 to 1:00 AM", 0, 0},    {" 1:00 to 2:00 AM", 0, 0},   {" 2:00 to 3:00 AM", 0, 0},
    {" 3:00 to 4:00 AM", 0, 0},    {" 4:00 to 5:00 AM", 0, 0},   {" 5:00 to 6:00 AM", 0, 0},
    {" 6:00 to 7:00 AM", 0, 0},    {" 7:00 to 8:00 AM", 0, 0},   {" 8:00 to 9:00 AM", 0, 0},
    {" 9:00 to 10:00 AM", 1, 1},   {"10:00 to 11:00 AM", 0, 0},  {"11:00 to 12:00 PM", 0, 0},
    {"12:00 to 1:00 PM", 0, 0},    {" 1:00 to 2:00 PM", 0, 0},   {" 2:00 to 3:00 PM", 1, 1},
    {" 3:00 to 4:00 PM", 0, 0},    {" 4:00 to 5:00 PM", 0, 0},   {" 5:00 to 6:00 PM", 0, 0},
    {" 6:00 to 7:00 PM", 0, 0},    {" 7:00 to 8:00 PM", 0, 0},   {" 8:00 to 9:00 PM", 0, 0},
    {" 9:00 to 10:00 PM", 0, 0},   {"10:00 to 11:00 PM", 0, 1},  {"11:00 to 12:00 AM", 0, 0},
};

std::string statisticsLog(int StatisticsLine::*calls) {
  std::string log;
  for (const StatisticsLine& line : kStatistics) {
    log += std::string(line.label) + " : " + std::to_string(line.*calls) + " \r\n";
  }
  return log;
}

// Two runs of the program started on one board: the second waits until the
// first has ended, and then makes its whole run. The first is held where it
// writes its screen, which without a terminal it does as it ends, its
// reports written and the lock still held: its standard output is a full
// pipe. A call comes in before the second starts, so that each run's
// reports are known apart.
TEST(ConcurrentBoardTest, TwoProgramsOnOneBoardRunOneAfterTheOther) {
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("CALLERS.LOG", kLog);
  // The same runs alone, each on a board of its own.
  ScratchDir two, three;
  for (const auto& [board, log] : {std::pair{&two, kLog}, std::pair{&three, kLog + kLateCall}}) {
    board->write("CALLOSCN.CFG", Config{}.text());
    board->write("CALLERS.LOG", log);
  }
  const ProgramRun twoAlone = testing::runProgram(two.path());
  const ProgramRun threeAlone = testing::runProgram(three.path());
  ASSERT_EQ(twoAlone.status, 0) << twoAlone.output;
  ASSERT_EQ(threeAlone.status, 0) << threeAlone.output;
  ASSERT_NE(twoAlone.output, "");

  Pipe firstOut;
  const std::size_t filled = fill(firstOut);
  testing::WatchedChild first([&]() -> int { testing::execProgram(dir.path(), firstOut.write, firstOut.write); });
  firstOut.closeWrite();
  ASSERT_TRUE(first.watchUntil([](const testing::Sleep& s) { return s.syscall == SYS_write && s.descriptor == 1; }))
      << "the first run ended before it wrote its screen: wait status " << first.status();
  EXPECT_EQ(dir.read("CALLOSCN.LOG"), statisticsLog(&StatisticsLine::twoCalls));
  for (const char* bulletin : {"PLAIN.BBS", "COLOUR.BBS"}) EXPECT_EQ(dir.read(bulletin), two.read(bulletin)) << bulletin;

  dir.write("CALLERS.LOG", kLog + kLateCall);
  Pipe secondOut;
  testing::WatchedChild second([&]() -> int { testing::execProgram(dir.path(), secondOut.write, secondOut.write); });
  secondOut.closeWrite();
  ASSERT_TRUE(second.watchUntil([](const testing::Sleep& s) { return s.syscall == SYS_flock; }))
      << "the second run ended without waiting for the lock: wait status " << second.status() << "; its screen:\n"
      << readToEnd(secondOut.read);
  std::string secondOutput = readFirstLine(secondOut.read);
  EXPECT_EQ(secondOutput, kWaitingLine);
  EXPECT_FALSE(first.ended());
  EXPECT_EQ(dir.read("CALLOSCN.LOG"), statisticsLog(&StatisticsLine::twoCalls)) << "the second run wrote nothing";
  EXPECT_EQ(testing::temporaryFiles(dir), std::vector<std::string>{});

  // Once its screen is read, the first run ends; the second then runs.
  const std::string firstOutput = readToEnd(firstOut.read);
  first.waitForEnd();
  ASSERT_TRUE(first.exitedCleanly()) << "wait status " << first.status();
  ASSERT_GE(firstOutput.size(), filled);
  EXPECT_EQ(firstOutput.substr(filled), twoAlone.output);

  secondOutput += readToEnd(secondOut.read);
  second.waitForEnd();
  ASSERT_TRUE(second.exitedCleanly()) << "wait status " << second.status() << "\n" << secondOutput;
  EXPECT_EQ(secondOutput, kWaitingLine + threeAlone.output);
  EXPECT_EQ(dir.read("CALLOSCN.LOG"), statisticsLog(&StatisticsLine::threeCalls));
  for (const char* bulletin : {"PLAIN.BBS", "COLOUR.BBS"}) EXPECT_EQ(dir.read(bulletin), three.read(bulletin)) << bulletin;
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"CALLERS.LOG", "CALLOSCN.CFG", "CALLOSCN.LOG", "COLOUR.BBS",
                                                   "PLAIN.BBS"}));
}

// Runs the run sequence in a forked child in dir, with `inject` applied to
// the child's system-call table first. Standard input is /dev/null and
// standard output a file, so neither is a terminal.
ProgramRun runSequenceInChild(const std::string& dir, void (*inject)()) {
  char outName[] = "/tmp/calloscn-out-XXXXXX";
  const int out = mkstemp(outName);
  if (out < 0) std::abort();
  unlink(outName);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    inject();
    Terminal term;
    Console con;
    _exit(runStatistics(con, term));
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  ProgramRun run;
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  lseek(out, 0, SEEK_SET);
  run.output = readToEnd(out);
  close(out);
  return run;
}

// The errno that the injected flock() fails with.
int gLockErrno;

// Where the file system has no locks, the run goes on without one.
TEST(ConcurrentBoardTest, RunsWithoutTheLockWhereNoneCanBeHad) {
  for (const int error : {ENOLCK, EOPNOTSUPP}) {
    ScratchDir dir;
    dir.write("CALLOSCN.CFG", Config{}.text());
    dir.write("CALLERS.LOG", kLog);
    gLockErrno = error;
    const ProgramRun run = runSequenceInChild(dir.path(), [] {
      sysCalls().flock = [](int, int) {
        errno = gLockErrno;
        return -1;
      };
    });
    EXPECT_EQ(run.status, 0) << error << "\n" << run.output;
    EXPECT_EQ(run.output.find("Waiting"), std::string::npos) << error;
    EXPECT_NE(run.output.find("Harbour Light Time useage from: 2  Calls reflected in this log"), std::string::npos)
        << error << "\n" << run.output;
    for (const char* report : {"CALLOSCN.LOG", "PLAIN.BBS", "COLOUR.BBS"}) EXPECT_TRUE(dir.exists(report)) << report;
  }
}

// open() that, when the colour bulletin is opened to be shown (the run's
// last step), notes on standard output whether another run could take the
// board's lock at that moment.
int openNotingTheLock(const char* path, int flags, mode_t mode) {
  if (std::string_view(path) == "COLOUR.BBS" && (flags & O_ACCMODE) == O_RDONLY) {
    const int fd = ::open("CALLOSCN.CFG", O_RDONLY | O_CLOEXEC);
    const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    const std::string_view note = free ? "LOCK FREE\n" : "LOCK HELD\n";
    if (::write(1, note.data(), note.size()) < 0) _exit(125);
    if (fd >= 0) close(fd);
  }
  return realSysCalls().open(path, flags, mode);
}

TEST(ConcurrentBoardTest, TheLockIsHeldToTheEndOfTheRun) {
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("CALLERS.LOG", kLog);
  const ProgramRun run = runSequenceInChild(dir.path(), [] { sysCalls().open = openNotingTheLock; });
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.substr(0, 10), "LOCK HELD\n") << run.output;
  EXPECT_EQ(run.output.find("LOCK FREE"), std::string::npos) << run.output;
}

// The caller log of the board under test, and what happens to it once the
// scan has read its first stretch.
std::string gLogPath;
void (*gChangeLog)(const char* path);

// read() that, after the first stretch read from the caller log, changes
// the log as gChangeLog does.
ssize_t readThenChangeLog(int fd, void* buf, size_t count) {
  const ssize_t n = realSysCalls().read(fd, buf, count);
  static bool changed = false;
  struct stat opened, log;
  if (!changed && n > 0 && fstat(fd, &opened) == 0 && stat(gLogPath.c_str(), &log) == 0 &&
      opened.st_dev == log.st_dev && opened.st_ino == log.st_ino) {
    changed = true;
    gChangeLog(gLogPath.c_str());
  }
  return n;
}

// A log that the reader reads in more than one stretch.
std::string longLog() {
  std::string log;
  while (log.size() < 1024 * 1024) log += kLog;
  return log;
}

// A log cut under the scan (rotated by copying and truncating it) would give
// statistics of a part of it: the run ends with "Path/File access error"
// and the reports stay as they were. A log that grows is read on to its new
// end, as any log is.
TEST(ConcurrentBoardTest, CallerLogCutDuringTheScanReplacesNoReport) {
  struct {
    const char* what;
    void (*change)(const char* path);
    int status;
  } const cases[] = {
      {"cut to its first lines", [](const char* path) { ASSERT_EQ(truncate(path, 1000), 0); }, 75},
      {"cut to nothing", [](const char* path) { ASSERT_EQ(truncate(path, 0), 0); }, 75},
      {"grown by a call",
       [](const char* path) {
         const std::string line = logLine("LATE CALLER", "03", "03-03-96", " 1", "  2400");
         const int fd = open(path, O_WRONLY | O_APPEND);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
         close(fd);
       },
       0},
  };
  const std::string kOld[3][2] = {{"CALLOSCN.LOG", "old statistics\r\n"},
                                  {"PLAIN.BBS", "old plain bulletin\r\n"},
                                  {"COLOUR.BBS", "old colour bulletin\r\n"}};
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("CALLOSCN.CFG", Config{}.text());
    dir.write("CALLERS.LOG", longLog());
    for (const auto& [name, bytes] : kOld) dir.write(name, bytes);
    gLogPath = dir / "CALLERS.LOG";
    gChangeLog = c.change;
    const ProgramRun run = runSequenceInChild(dir.path(), [] { sysCalls().read = readThenChangeLog; });
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.output;
    EXPECT_EQ(testing::temporaryFiles(dir), std::vector<std::string>{}) << c.what;
    for (const auto& [name, bytes] : kOld) {
      if (c.status == 0) {
        EXPECT_NE(dir.read(name), bytes) << c.what << ": " << name << " replaced";
      } else {
        EXPECT_EQ(dir.read(name), bytes) << c.what << ": " << name << " kept";
      }
    }
    if (c.status != 0) {
      // The report starts on the row after the caller count, as that of a
      // read error would, and runs on into the next row over the display.
      const std::vector<std::string> rows = testing::screenLines(run.output);
      ASSERT_GE(rows.size(), 12u) << c.what << "\n" << run.output;
      EXPECT_EQ(rows[9].substr(0, 20), " Processing Caller: ") << c.what;
      EXPECT_EQ(rows[10], "Path/File access error in line No line number in module CALLOSCN at address 0002") << c.what;
      EXPECT_EQ(rows[11].substr(0, 5), ":0048") << c.what;
    }
  }
}

}  // namespace
}  // namespace calloscn
