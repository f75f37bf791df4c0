// The run's two inputs, CALLOSCN.CFG and the caller log, through the whole
// program: a link to a device or a terminal is refused as a file that is
// no regular file, before a byte of it is read and without the terminal
// becoming the run's own; and the length of the log that cannot be found
// at the end of the scan is told as the system's reason, not as a log that
// became shorter.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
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
using testing::ProgramRun;
using testing::RunConditions;
using testing::runProgramWith;
using testing::ScratchDir;

const std::string kLog = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400");
const std::string kWaiting = "bytes waiting on the line\r\n";

// A pseudo-terminal, the stand-in for a BBS machine's modem line: the
// program's side is the terminal at `name`; the test holds the other side
// and a descriptor of the terminal itself, raw, so that bytes typed on the
// line wait there as they are until someone reads them.
class ModemLine {
 public:
  ModemLine() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    name_ = ptsname(master_);
    line_ = open(name_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios raw{};
    if (line_ < 0 || tcgetattr(line_, &raw) != 0) return;
    cfmakeraw(&raw);
    if (tcsetattr(line_, TCSANOW, &raw) != 0) return;
    ready_ = ::write(master_, kWaiting.data(), kWaiting.size()) == static_cast<ssize_t>(kWaiting.size());
  }
  ~ModemLine() {
    if (line_ >= 0) close(line_);
    if (master_ >= 0) close(master_);
  }
  ModemLine(const ModemLine&) = delete;
  ModemLine& operator=(const ModemLine&) = delete;

  bool ready() const { return ready_; }
  const std::string& name() const { return name_; }

  // What still waits to be read on the line.
  std::string waiting() const {
    std::string bytes;
    char buffer[256];
    for (ssize_t n; (n = ::read(line_, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
    return bytes;
  }

 private:
  int master_ = -1;
  int line_ = -1;
  std::string name_;
  bool ready_ = false;
};

// The names in a directory, links among them as links.
std::vector<std::string> namesIn(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct DeviceCase {
  const char* what;
  const char* input;  // the input that is a link
  bool modemLine;     // to the terminal; else to /dev/zero
  std::string errors;
};

// A link to /dev/zero would be an endless item of NULs, and a modem line a
// read that waits for a caller: both are refused at the opening, with the
// line of any file that is no regular file, and nothing is written but the
// board's lock file. The
// bytes waiting on the line are still there after the run.
TEST(InputFilesTest, AnInputThatLinksToADeviceOrATerminalIsRefusedUnread) {
  const std::vector<DeviceCase> cases = {
      {"CALLOSCN.CFG a link to /dev/zero", "CALLOSCN.CFG", false,
       "calloscn: CALLOSCN.CFG: a device, not a regular file (run error 75)\n"},
      {"the caller log a link to /dev/zero", "CALLERS.LOG", false,
       "calloscn: caller log CALLERS.LOG (item 2): a device, not a regular file (run error 75)\n"},
      {"CALLOSCN.CFG a link to a modem line", "CALLOSCN.CFG", true,
       "calloscn: CALLOSCN.CFG: a device, not a regular file (run error 75)\n"},
      {"the caller log a link to a modem line", "CALLERS.LOG", true,
       "calloscn: caller log CALLERS.LOG (item 2): a device, not a regular file (run error 75)\n"},
  };
  for (const DeviceCase& c : cases) {
    ScratchDir dir;
    dir.write("CALLOSCN.CFG", Config{}.text());
    dir.write("CALLERS.LOG", kLog);
    ModemLine line;
    ASSERT_TRUE(line.ready()) << "no pseudo-terminal to stand for the modem line";
    std::filesystem::remove(dir / c.input);
    std::filesystem::create_symlink(c.modemLine ? line.name() : "/dev/zero", dir / c.input);
    RunConditions conditions;
    conditions.hangGuardSeconds = 60;
    const ProgramRun run = runProgramWith(dir.path(), conditions);
    EXPECT_EQ(run.status, 75) << c.what << "\n" << run.output;
    EXPECT_EQ(run.errors, c.errors) << c.what;
    EXPECT_TRUE(testing::showsLine(run, "Path/File access error in line No line number in module CALLOSCN at address 0002:0010"))
        << c.what << "\n" << run.output;
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"CALLERS.LOG", "CALLOSCN.CFG", "CALLOSCN.LCK"})) << c.what;
    EXPECT_EQ(line.waiting(), kWaiting) << c.what << ": nothing was read from the line";
  }
}

// Runs the program's run sequence in a forked child that leads a session
// of its own and has no controlling terminal, as a job that cron or
// systemd starts: a terminal that such a process opens without O_NOCTTY
// becomes its controlling terminal. The child's exit status is the run's;
// standard output tells whether it has a controlling terminal afterwards.
ProgramRun runAsSessionLeader(const std::string& dir) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    close(err[0]);
    if (setsid() < 0 || chdir(dir.c_str()) != 0) _exit(126);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(err[1], 2);
    setenv("LC_ALL", "C.UTF-8", 1);
    alarm(60);
    int status;
    {
      Terminal term;
      Console con;
      status = runStatistics(con, term);
    }
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
    const std::string note = tty >= 0 ? "a controlling terminal\n" : "no controlling terminal\n";
    if (::write(out[1], note.data(), note.size()) < 0) _exit(125);
    _exit(status);
  }
  close(out[1]);
  close(err[1]);
  ProgramRun run;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<size_t>(n));
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) run.errors.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  close(err[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return run;
}

TEST(InputFilesTest, AModemLineNeverBecomesTheRunsControllingTerminal) {
  for (const char* input : {"CALLOSCN.CFG", "CALLERS.LOG"}) {
    ScratchDir dir;
    dir.write("CALLOSCN.CFG", Config{}.text());
    dir.write("CALLERS.LOG", kLog);
    ModemLine line;
    ASSERT_TRUE(line.ready()) << "no pseudo-terminal to stand for the modem line";
    std::filesystem::remove(dir / input);
    std::filesystem::create_symlink(line.name(), dir / input);
    const ProgramRun run = runAsSessionLeader(dir.path());
    EXPECT_EQ(run.status, 75) << input << "\n" << run.errors;
    EXPECT_EQ(run.output, "no controlling terminal\n") << input;
    EXPECT_EQ(line.waiting(), kWaiting) << input;
  }
}

// ---------------------------------------------------------------------------
// The caller log's length at the end of the scan.

// The caller log's file, and what its second look (the end of the scan's)
// answers: an errno, or, with 0, a length shorter than what was read.
dev_t gLogDevice;
ino_t gLogInode;
int gEndAnswer;

int fstatAtTheEnd(int fd, struct stat* st) {
  static int looks = 0;
  const int rc = realSysCalls().fstat(fd, st);
  if (rc != 0 || st->st_dev != gLogDevice || st->st_ino != gLogInode || ++looks < 2) return rc;
  if (gEndAnswer == 0) {
    st->st_size = 10;
    return 0;
  }
  errno = gEndAnswer;
  return -1;
}

// The run sequence in a forked child whose system-call table answers the
// caller log's last look as fstatAtTheEnd does.
ProgramRun runWithEndAnswer(const std::string& dir) {
  int err[2];
  if (pipe(err) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    close(err[0]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(err[1], 2);
    setenv("LC_ALL", "C.UTF-8", 1);
    sysCalls().fstat = fstatAtTheEnd;
    Terminal term;
    Console con;
    _exit(runStatistics(con, term));
  }
  close(err[1]);
  ProgramRun run;
  char buffer[4096];
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) run.errors.append(buffer, static_cast<size_t>(n));
  close(err[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return run;
}

TEST(InputFilesTest, AnIOErrorOnTheLogsLengthAtTheEndOfTheScanIsToldAsSuch) {
  const struct {
    int answer;
    const char* errors;
  } cases[] = {
      {EIO, "calloscn: caller log CALLERS.LOG (item 2): input/output error (run error 75)\n"},
      {ESTALE, "calloscn: caller log CALLERS.LOG (item 2): stale file handle (run error 75)\n"},
      {0, "calloscn: caller log CALLERS.LOG (item 2): the file became shorter while it was read (run error 75)\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("CALLOSCN.CFG", Config{}.text());
    dir.write("CALLERS.LOG", kLog + kLog);
    dir.write("CALLOSCN.LOG", "the last run's statistics\r\n");
    struct stat log {};
    ASSERT_EQ(stat((dir / "CALLERS.LOG").c_str(), &log), 0);
    gLogDevice = log.st_dev;
    gLogInode = log.st_ino;
    gEndAnswer = c.answer;
    const ProgramRun run = runWithEndAnswer(dir.path());
    EXPECT_EQ(run.status, 75) << c.answer;
    EXPECT_EQ(run.errors, c.errors) << c.answer;
    EXPECT_EQ(dir.read("CALLOSCN.LOG"), "the last run's statistics\r\n") << c.answer;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"CALLERS.LOG", "CALLOSCN.CFG", "CALLOSCN.LCK", "CALLOSCN.LOG"}))
        << c.answer;
  }
}

}  // namespace
}  // namespace calloscn
