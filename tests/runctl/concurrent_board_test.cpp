// The board changed by another process while a run goes on: a second run
// in the same directory, a stopped run, another user's lock on the
// configuration, a configuration replaced, a caller log cut or extended
// under the scan.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>

#include <cerrno>
#include <chrono>

#include "console/console.h"
#include "console/terminal.h"
#include "console/watched_child.h"
#include "runctl/run_sequence.h"
#include "support/board.h"
#include "support/board_lock.h"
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

// A run that finds another one under way in its board waits for it, and
// says so on standard error before it reads anything; the run after it is
// a whole normal run, its standard output that of a run that did not wait.
TEST(ConcurrentBoardTest, SecondRunWaitsForTheFirstToEnd) {
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("CALLERS.LOG", kLog);

  // The test stands for the first run: it holds the board's lock.
  const int held = testing::holdBoardLock(dir.path());
  ASSERT_GE(held, 0);

  Pipe out, err;
  const pid_t pid = testing::startProgram(dir.path(), out.write, err.write);
  out.closeWrite();
  err.closeWrite();

  std::string errors = readFirstLine(err.read);
  EXPECT_EQ(errors, kWaitingLine);
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the second run is waiting";
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"CALLERS.LOG", "CALLOSCN.CFG", "CALLOSCN.LCK"}))
      << "nothing written yet";

  close(held);
  const std::string output = readToEnd(out.read);
  errors += readToEnd(err.read);
  int wstatus = 0;
  ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
  ASSERT_TRUE(WIFEXITED(wstatus)) << "signal " << WTERMSIG(wstatus);
  EXPECT_EQ(WEXITSTATUS(wstatus), 0) << output << errors;
  EXPECT_EQ(errors, kWaitingLine);
  for (const char* report : {"CALLOSCN.LOG", "PLAIN.BBS", "COLOUR.BBS"}) EXPECT_TRUE(dir.exists(report)) << report;

  // A run that did not have to wait shows the same, without the line.
  const ProgramRun alone = testing::runProgram(dir.path());
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(alone.errors, "");
  EXPECT_NE(alone.output, "");
  EXPECT_EQ(alone.output.find("Waiting"), std::string::npos) << alone.output;
  EXPECT_EQ(output, alone.output);
}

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

// The board's configuration written anew as an editor or a deployment
// writes it: to a file beside it, renamed over it.
void replaceConfigByRename(const ScratchDir& dir) {
  dir.write("CALLOSCN.CFG.new", Config{}.text());
  ASSERT_EQ(rename((dir / "CALLOSCN.CFG.new").c_str(), (dir / "CALLOSCN.CFG").c_str()), 0);
}

// Two runs of the program started on one board: the second waits until the
// first has ended, and then makes its whole run, also when CALLOSCN.CFG is
// replaced by a rename while the first runs. The first is held where it
// writes its screen, which without a terminal it does as it ends, its
// reports written and the lock still held: its standard output is a full
// pipe. A call comes in before the second starts, so that each run's
// reports are known apart.
TEST(ConcurrentBoardTest, TwoProgramsOnOneBoardRunOneAfterTheOther) {
  struct {
    const char* what;
    void (*duringTheFirst)(const ScratchDir& dir);
  } const cases[] = {
      {"the board left alone", [](const ScratchDir&) {}},
      {"CALLOSCN.CFG replaced by a rename", replaceConfigByRename},
  };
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

  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("CALLOSCN.CFG", Config{}.text());
    dir.write("CALLERS.LOG", kLog);

    Pipe firstOut;
    const std::size_t filled = fill(firstOut);
    testing::WatchedChild first([&]() -> int { testing::execProgram(dir.path(), firstOut.write, firstOut.write); });
    firstOut.closeWrite();
    ASSERT_TRUE(first.watchUntil([](const testing::Sleep& s) { return s.syscall == SYS_write && s.descriptor == 1; }))
        << "the first run ended before it wrote its screen: wait status " << first.status();
    EXPECT_EQ(testing::lockHolder(dir / "CALLOSCN.LCK"), first.pid());
    EXPECT_EQ(dir.read("CALLOSCN.LOG"), statisticsLog(&StatisticsLine::twoCalls));
    for (const char* bulletin : {"PLAIN.BBS", "COLOUR.BBS"}) {
      EXPECT_EQ(dir.read(bulletin), two.read(bulletin)) << bulletin;
    }

    c.duringTheFirst(dir);
    dir.write("CALLERS.LOG", kLog + kLateCall);
    Pipe secondOut, secondErr;
    testing::WatchedChild second(
        [&]() -> int { testing::execProgram(dir.path(), secondOut.write, secondErr.write); });
    secondOut.closeWrite();
    secondErr.closeWrite();
    ASSERT_TRUE(second.watchUntil([](const testing::Sleep& s) { return s.syscall == SYS_fcntl; }))
        << "the second run ended without waiting for the lock: wait status " << second.status()
        << "; its screen:\n"
        << readToEnd(secondOut.read) << readToEnd(secondErr.read);
    std::string secondErrors = readFirstLine(secondErr.read);
    EXPECT_EQ(secondErrors, kWaitingLine);
    EXPECT_FALSE(first.ended());
    EXPECT_EQ(dir.read("CALLOSCN.LOG"), statisticsLog(&StatisticsLine::twoCalls)) << "the second run wrote nothing";
    EXPECT_EQ(testing::temporaryFiles(dir), std::vector<std::string>{});

    // Once its screen is read, the first run ends; the second then runs.
    const std::string firstOutput = readToEnd(firstOut.read);
    first.waitForEnd();
    ASSERT_TRUE(first.exitedCleanly()) << "wait status " << first.status();
    ASSERT_GE(firstOutput.size(), filled);
    EXPECT_EQ(firstOutput.substr(filled), twoAlone.output);

    const std::string secondOutput = readToEnd(secondOut.read);
    secondErrors += readToEnd(secondErr.read);
    second.waitForEnd();
    ASSERT_TRUE(second.exitedCleanly()) << "wait status " << second.status() << "\n" << secondErrors;
    EXPECT_EQ(secondOutput, threeAlone.output);
    EXPECT_EQ(secondErrors, kWaitingLine);
    EXPECT_EQ(dir.read("CALLOSCN.LOG"), statisticsLog(&StatisticsLine::threeCalls));
    for (const char* bulletin : {"PLAIN.BBS", "COLOUR.BBS"}) {
      EXPECT_EQ(dir.read(bulletin), three.read(bulletin)) << bulletin;
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"CALLERS.LOG", "CALLOSCN.CFG", "CALLOSCN.LCK", "CALLOSCN.LOG",
                                                     "COLOUR.BBS", "PLAIN.BBS"}));
  }
}

// A run stopped with SIGSTOP keeps its board's lock: a second run waits
// only as long as --wait says (not at all with --wait 0), then ends with
// the failure report of run error 75 and a line that names the stopped
// run, and writes nothing. The first run is stopped where it writes its
// screen, its reports written and the lock held (its standard output is
// a full pipe), once the test has seen it hold the lock.
TEST(ConcurrentBoardTest, StoppedRunHoldsTheBoardOnlyForTheWait) {
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("CALLERS.LOG", kLog);
  Pipe firstOut;
  fill(firstOut);
  testing::WatchedChild first([&]() -> int { testing::execProgram(dir.path(), firstOut.write, firstOut.write); });
  firstOut.closeWrite();
  ASSERT_TRUE(first.watchUntil([](const testing::Sleep& s) { return s.syscall == SYS_write && s.descriptor == 1; }))
      << "the first run ended before it wrote its screen: wait status " << first.status();
  ASSERT_EQ(testing::lockHolder(dir / "CALLOSCN.LCK"), first.pid());
  ASSERT_EQ(kill(first.pid(), SIGSTOP), 0);
  int stopped = 0;
  ASSERT_EQ(waitpid(first.pid(), &stopped, WUNTRACED), first.pid());
  ASSERT_TRUE(WIFSTOPPED(stopped)) << "wait status " << stopped;

  // A call comes in, which a second run that wrote would count.
  dir.write("CALLERS.LOG", kLog + kLateCall);
  const std::vector<std::string> before = dir.names();
  const std::string holder = std::to_string(first.pid());
  const std::string noWait = "calloscn: CALLOSCN.LCK: held by process " + holder + "; nothing was written\n";
  struct {
    std::vector<std::string> args;
    bool waits;  // seen asleep in the lock
    std::string errors;
  } const cases[] = {
      {{"--wait", "2"},
       true,
       kWaitingLine + "calloscn: CALLOSCN.LCK: held by process " + holder + " for 2 s; nothing was written\n"},
      {{"--wait", "0"}, false, noWait},
      {{"--wait=0"}, false, noWait},
      {{"--wa", "00"}, false, noWait},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    Pipe out, err;
    const auto start = std::chrono::steady_clock::now();
    testing::WatchedChild second([&]() -> int { testing::execProgram(dir.path(), out.write, err.write, c.args); });
    out.closeWrite();
    err.closeWrite();
    const bool sawTheWait = second.watchUntil([](const testing::Sleep& s) { return s.syscall == SYS_fcntl; }).has_value();
    EXPECT_EQ(sawTheWait, c.waits);
    const std::string output = readToEnd(out.read);
    const std::string errors = readToEnd(err.read);
    second.waitForEnd();
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(WIFEXITED(second.status())) << "wait status " << second.status();
    EXPECT_EQ(WEXITSTATUS(second.status()), 75);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(output, "\nPath/File access error in line No line number in module CALLOSCN at address 0006:0018\n");
    if (c.waits) {
      EXPECT_GE(waited, std::chrono::seconds(2));
    }
    EXPECT_EQ(dir.names(), before);
    EXPECT_EQ(dir.read("CALLOSCN.LOG"), statisticsLog(&StatisticsLine::twoCalls)) << "nothing was written";
  }

  // Let go on, the first run ends as any other.
  ASSERT_EQ(kill(first.pid(), SIGCONT), 0);
  readToEnd(firstOut.read);
  first.waitForEnd();
  EXPECT_TRUE(first.exitedCleanly()) << "wait status " << first.status();
}

// A process of another user that may read CALLOSCN.CFG, in a process group
// of its own, ended with the group at the end of the test.
class Neighbour {
 public:
  explicit Neighbour(const std::function<void()>& body) : pid_(fork()) {
    if (pid_ == 0) {
      setpgid(0, 0);
      body();
      _exit(127);
    }
    if (pid_ > 0) setpgid(pid_, pid_);
  }
  ~Neighbour() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Neighbour(const Neighbour&) = delete;
  Neighbour& operator=(const Neighbour&) = delete;

  pid_t pid() const { return pid_; }
  bool alive() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_;
};

// Whether some process holds flock(2)'s lock on the file.
bool flockHeld(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

// Whether the neighbour holds a POSIX record lock on the file.
bool recordLockHeld(const std::string& path, pid_t neighbour) { return testing::lockHolder(path) == neighbour; }

// Another user of the board who may read CALLOSCN.CFG (0644 in a 0755
// directory) and locks it, with flock(1) or with a POSIX read lock, holds
// up no run: the run ends as one alone on its board, at once, and the
// neighbour's lock is still held after it.
TEST(ConcurrentBoardTest, ReaderOfTheConfigurationCannotHoldTheRun) {
  if (geteuid() != 0 || !testing::canRunUnprivileged()) GTEST_SKIP() << "needs root and another user";
  if (std::system("command -v setpriv >/dev/null && command -v flock >/dev/null") != 0) {
    GTEST_SKIP() << "setpriv or flock is not installed";
  }
  ScratchDir alone;
  alone.write("CALLOSCN.CFG", Config{}.text());
  alone.write("CALLERS.LOG", kLog);
  const ProgramRun expected = testing::runProgram(alone.path());
  ASSERT_EQ(expected.status, 0) << expected.errors;
  ASSERT_NE(expected.output, "");

  struct {
    const char* what;
    void (*lock)();  // run in the neighbour, in the board's directory
    bool (*held)(const std::string& config, pid_t neighbour);
  } const cases[] = {
      {"flock CALLOSCN.CFG sleep 3600, as user 65534",
       [] {
         execlp("setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "flock", "CALLOSCN.CFG",
                "sleep", "3600", static_cast<char*>(nullptr));
       },
       [](const std::string& config, pid_t) { return flockHeld(config); }},
      {"a POSIX read lock on CALLOSCN.CFG, as user 65534",
       [] {
         if (!testing::dropPrivileges()) return;
         const int fd = open("CALLOSCN.CFG", O_RDONLY);
         struct flock lock = testing::wholeFileLock(F_RDLCK);
         if (fd < 0 || fcntl(fd, F_SETLK, &lock) != 0) return;
         for (;;) pause();
       },
       recordLockHeld},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    dir.write("CALLOSCN.CFG", Config{}.text());
    dir.write("CALLERS.LOG", kLog);
    ASSERT_EQ(chmod((dir / "CALLOSCN.CFG").c_str(), 0644), 0);
    Neighbour neighbour([&] {
      if (chdir(dir.path().c_str()) == 0) c.lock();
    });
    while (!c.held(dir / "CALLOSCN.CFG", neighbour.pid())) {
      ASSERT_TRUE(neighbour.alive()) << "the neighbour could not lock CALLOSCN.CFG";
      sched_yield();
    }
    testing::RunConditions conditions;
    conditions.hangGuardSeconds = 60;
    const ProgramRun run = testing::runProgramWith(dir.path(), conditions);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, expected.output);
    for (const char* report : {"CALLOSCN.LOG", "PLAIN.BBS", "COLOUR.BBS"}) {
      EXPECT_EQ(dir.read(report), alone.read(report)) << report;
    }
    EXPECT_TRUE(c.held(dir / "CALLOSCN.CFG", neighbour.pid())) << "the neighbour's lock stayed as it was";
  }
}

// Runs the run sequence in a forked child in dir, with `inject` applied to
// the child's system-call table first. Standard input is /dev/null and
// standard output and error are files, so neither is a terminal.
ProgramRun runSequenceInChild(const std::string& dir, void (*inject)()) {
  char outName[] = "/tmp/calloscn-out-XXXXXX";
  char errName[] = "/tmp/calloscn-err-XXXXXX";
  const int out = mkstemp(outName);
  const int err = mkstemp(errName);
  if (out < 0 || err < 0) std::abort();
  unlink(outName);
  unlink(errName);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    inject();
    Terminal term;
    Console con;
    _exit(runStatistics(con, term));
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  ProgramRun run;
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  for (const auto& [fd, text] : {std::pair{out, &run.output}, std::pair{err, &run.errors}}) {
    lseek(fd, 0, SEEK_SET);
    *text = readToEnd(fd);
    close(fd);
  }
  return run;
}

// The errno that an injected call fails with.
int gLockErrno;

// fcntl() of a file system without locks.
void noLocks() {
  sysCalls().fcntl = [](int, int, struct flock*) {
    errno = gLockErrno;
    return -1;
  };
}

// open() that cannot create the lock file, as a directory that the run may
// not write in, or a read-only file system, answers.
void lockFileNotCreated() {
  sysCalls().open = [](const char* path, int flags, mode_t mode) {
    if (std::string_view(path) == "CALLOSCN.LCK" && (flags & O_CREAT) != 0) {
      errno = gLockErrno;
      return -1;
    }
    return realSysCalls().open(path, flags, mode);
  };
}

// open() of an existing lock file on a read-only file system.
void lockFileReadOnly() {
  sysCalls().open = [](const char* path, int flags, mode_t mode) {
    if (std::string_view(path) == "CALLOSCN.LCK" && (flags & O_ACCMODE) == O_RDWR) {
      errno = gLockErrno;
      return -1;
    }
    return realSysCalls().open(path, flags, mode);
  };
}

// Where the file system has no locks, or the run may not create the lock
// file in the board's directory, the run goes on without the lock, as a
// whole normal run. Any other reason the lock file cannot be had ends the
// run before anything is read, with run error 75 and the system's reason.
TEST(ConcurrentBoardTest, RunsWithoutTheLockWhereNoneCanBeHad) {
  struct {
    const char* what;
    void (*inject)();
    int error;
    bool lockFileThere;  // made before the run
    int status;
    std::string errors;
  } const cases[] = {
      {"no locks", noLocks, ENOLCK, false, 0, ""},
      {"locks not supported", noLocks, EOPNOTSUPP, false, 0, ""},
      {"no permission to create it", lockFileNotCreated, EACCES, false, 0, ""},
      {"not permitted to create it", lockFileNotCreated, EPERM, false, 0, ""},
      {"a read-only file system", lockFileNotCreated, EROFS, false, 0, ""},
      {"a read-only file system, the file there", lockFileReadOnly, EROFS, true, 0, ""},
      {"no room to create it", lockFileNotCreated, ENOSPC, false, 75,
       "calloscn: CALLOSCN.LCK: no space left on device; nothing was written\n"},
      {"an I/O error opening it", lockFileReadOnly, EIO, true, 75,
       "calloscn: CALLOSCN.LCK: input/output error; nothing was written\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("CALLOSCN.CFG", Config{}.text());
    dir.write("CALLERS.LOG", kLog);
    if (c.lockFileThere) {
      dir.write("CALLOSCN.LCK", "");
      ASSERT_EQ(chmod((dir / "CALLOSCN.LCK").c_str(), 0600), 0);
    }
    const std::vector<std::string> before = dir.names();
    gLockErrno = c.error;
    const ProgramRun run = runSequenceInChild(dir.path(), c.inject);
    EXPECT_EQ(run.status, c.status) << run.output << run.errors;
    EXPECT_EQ(run.errors, c.errors);
    if (c.status == 0) {
      EXPECT_NE(run.output.find("Harbour Light Time useage from: 2  Calls reflected in this log"), std::string::npos)
          << run.output;
      for (const char* report : {"CALLOSCN.LOG", "PLAIN.BBS", "COLOUR.BBS"}) {
        EXPECT_TRUE(dir.exists(report)) << report;
      }
    } else {
      EXPECT_EQ(run.output,
                "\nPath/File access error in line No line number in module CALLOSCN at address 0006:0010\n");
      EXPECT_EQ(dir.names(), before) << "nothing was written";
    }
  }
}

// open() that, when the colour bulletin is opened to be shown (the run's
// last step), notes on standard output whether another process could take
// the board's lock at that moment: a child looks, as a process does not
// see its own locks.
int openNotingTheLock(const char* path, int flags, mode_t mode) {
  if (std::string_view(path) == "COLOUR.BBS" && (flags & O_ACCMODE) == O_RDONLY) {
    const pid_t run = getpid();
    const pid_t look = fork();
    if (look == 0) _exit(testing::lockHolder("CALLOSCN.LCK") == run ? 0 : 1);
    int wstatus = 0;
    const bool held = look > 0 && waitpid(look, &wstatus, 0) == look && WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
    const std::string_view note = held ? "LOCK HELD\n" : "LOCK FREE\n";
    if (::write(1, note.data(), note.size()) < 0) _exit(125);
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
