// The temporary files that reports are written to, run through the whole
// program: names nobody can take first, a file nobody else can read while
// it is written, the report's own permission bits once it is in place, and
// no temporary file left behind for good by a run that was killed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
using testing::ProgramRun;
using testing::RunConditions;
using testing::runProgramWith;
using testing::ScratchDir;

const std::string kLog = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400");

// A board whose plain bulletin lies in a directory of its own.
void writeBoard(const ScratchDir& dir) {
  Config config;
  config.plainBulletinPath = "BULLS\\PLAIN.BBS";
  dir.write("CALLOSCN.CFG", config.text());
  dir.write("CALLERS.LOG", kLog);
  std::filesystem::create_directory(dir / "BULLS");
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

bool allReportsWritten(const ScratchDir& dir) {
  return dir.read("CALLOSCN.LOG").find("baud calls") != std::string::npos &&
         dir.read("BULLS/PLAIN.BBS").find("Bars indicate") != std::string::npos &&
         dir.read("COLOUR.BBS").find("Bars indicate") != std::string::npos;
}

// A process id that no process has: a child's, once it has ended.
pid_t endedProcess() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// Another user pre-creates every name of the form .calloscn-PID-N.tmp that
// a run with the program's process id would try.
TEST(TemporaryFilesTest, NamesTakenFirstByAnotherUserDoNotStopTheRun) {
  ScratchDir dir;
  writeBoard(dir);
  RunConditions conditions;
  conditions.beforeStart = [] {
    for (const char* directory : {".", "BULLS"}) {
      for (int n = 0; n <= 1000; ++n) {
        const std::string name =
            std::string(directory) + "/.calloscn-" + std::to_string(getpid()) + "-" + std::to_string(n) + ".tmp";
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) _exit(126);
        if (geteuid() == 0 && fchown(fd, testing::kUnprivilegedId, testing::kUnprivilegedId) != 0) _exit(126);
        close(fd);
      }
    }
  };
  const ProgramRun run = runProgramWith(dir.path(), conditions);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(allReportsWritten(dir));
  EXPECT_EQ(testing::temporaryFiles(dir).size(), 2002u) << "the other user's files stay, and only they";
}

std::vector<mode_t>* gModesWhileWritten = nullptr;

// While a report is written its file is the owner's alone; it takes the old
// report's bits, or those of a new file, only as it replaces the report.
TEST(TemporaryFilesTest, AReportIsTheOwnersAloneUntilItIsInPlace) {
  ScratchDir dir;
  writeBoard(dir);
  dir.write("CALLOSCN.LOG", "old statistics\r\n");
  dir.write("BULLS/PLAIN.BBS", "old bulletin\r\n");
  ASSERT_EQ(chmod((dir / "CALLOSCN.LOG").c_str(), 0604), 0);
  ASSERT_EQ(chmod((dir / "BULLS/PLAIN.BBS").c_str(), 0640), 0);
  const mode_t umaskNow = umask(022);
  umask(umaskNow);

  std::vector<mode_t> modes;
  gModesWhileWritten = &modes;
  int status = -1;
  {
    SysCallsGuard guard;
    sysCalls().write = [](int fd, const void* bytes, size_t count) -> ssize_t {
      struct stat st {};
      if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) gModesWhileWritten->push_back(st.st_mode & 07777);
      return realSysCalls().write(fd, bytes, count);
    };
    testing::InDirectory in(dir.path());
    const int devNull = open("/dev/null", O_WRONLY);
    ASSERT_GE(devNull, 0);
    TerminalFiles files;
    files.input = -1;
    files.output = devNull;
    files.handleSignals = false;
    Console con;
    Terminal term(files);
    status = runStatistics(con, term);
    close(devNull);
  }
  gModesWhileWritten = nullptr;

  EXPECT_EQ(status, 0);
  EXPECT_TRUE(allReportsWritten(dir));
  EXPECT_GE(modes.size(), 3u) << "each report is written";
  for (mode_t mode : modes) EXPECT_EQ(mode, 0600u);
  EXPECT_EQ(modeOf(dir / "CALLOSCN.LOG"), 0604u);
  EXPECT_EQ(modeOf(dir / "BULLS/PLAIN.BBS"), 0640u);
  EXPECT_EQ(modeOf(dir / "COLOUR.BBS"), 0666u & ~umaskNow);
  EXPECT_EQ(testing::temporaryFiles(dir), std::vector<std::string>{});
}

TEST(TemporaryFilesTest, NewReportsGetTheModeOfNewFilesUnderTheUmask) {
  struct {
    mode_t umask;
    mode_t mode;
  } const cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {0, 0666}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.umask);
    ScratchDir dir;
    writeBoard(dir);
    RunConditions conditions;
    conditions.beforeStart = [mask = c.umask] { umask(mask); };
    const ProgramRun run = runProgramWith(dir.path(), conditions);
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* report : {"CALLOSCN.LOG", "BULLS/PLAIN.BBS", "COLOUR.BBS"}) {
      EXPECT_EQ(modeOf(dir / report), c.mode) << report;
    }
  }
}

// A run killed outright (SIGKILL, a power cut) cannot remove its temporary
// file; the next run that writes a report beside it does, when the file is
// the running user's and its process is gone.
TEST(TemporaryFilesTest, TemporaryFilesOfEndedRunsAreRemovedByTheNextRun) {
  const bool root = geteuid() == 0;
  const std::string ended = std::to_string(endedProcess());
  const std::string living = std::to_string(getpid());
  struct Case {
    const char* what;
    std::string path;
    bool anotherUsers;
    bool removed;
  };
  const std::vector<Case> cases = {
      {"an ended run's", ".calloscn-" + ended + "-0123456789abcdef.tmp", false, true},
      {"an ended run's beside the plain bulletin", "BULLS/.calloscn-" + ended + "-a3c5e7f9b1d20486.tmp", false, true},
      {"an ended run's of the earlier name form", ".calloscn-" + ended + "-17.tmp", false, true},
      {"a living process's", ".calloscn-" + living + "-89abcdef01234567.tmp", false, false},
      {"another user's", ".calloscn-" + ended + "-fedcba9876543210.tmp", true, false},
      {"a name that only begins alike", ".calloscn-" + ended + "-0123456789abcdef.tmp.old", false, false},
      {"a name with more than hexadecimal digits", ".calloscn-" + ended + "-notatemp.tmp", false, false},
  };
  ScratchDir dir;
  writeBoard(dir);
  for (const Case& c : cases) {
    if (c.anotherUsers && !root) continue;
    dir.write(c.path, "left behind");
    if (c.anotherUsers) testing::giveToRunUser(dir / c.path);
  }
  const ProgramRun run = runProgramWith(dir.path(), RunConditions{});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(allReportsWritten(dir));
  for (const Case& c : cases) {
    if (c.anotherUsers && !root) continue;
    EXPECT_EQ(dir.exists(c.path), !c.removed) << c.what << ": " << c.path;
  }
}

}  // namespace
}  // namespace calloscn
