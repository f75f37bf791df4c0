// The board's lock file, CALLOSCN.LCK, through the whole program: made 0600
// and the directory owner's where it is missing, kept as it is, and refused
// where another user could hold it; a run that may not make it goes on
// without it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/board.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::RunConditions;
using testing::ScratchDir;

constexpr uid_t kOther = testing::kUnprivilegedId;

const std::string kLog = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400");

// A board in a directory that other users may enter, with its two inputs
// readable by them.
void makeBoard(const ScratchDir& dir) {
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("CALLERS.LOG", kLog);
  ASSERT_EQ(chmod((dir / "CALLOSCN.CFG").c_str(), 0644), 0);
  ASSERT_EQ(chmod((dir / "CALLERS.LOG").c_str(), 0644), 0);
}

void giveAway(const std::string& path) { ASSERT_EQ(lchown(path.c_str(), kOther, kOther), 0) << path; }

struct stat lstatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

// Whether user 65534 can open the file for reading, which a read lock needs.
bool otherUserCanOpen(const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) _exit(testing::dropPrivileges() && open(path.c_str(), O_RDONLY) >= 0 ? 0 : 1);
  int wstatus = 0;
  return pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
}

bool skipWithoutOtherUser() { return geteuid() != 0 || !testing::canRunUnprivileged(); }

const std::vector<std::string> kReports = {"CALLOSCN.LOG", "COLOUR.BBS", "PLAIN.BBS"};

// A missing lock file is made by the run: an empty regular file, 0600
// whatever the umask, of the directory's owner and group; nobody else may
// open it. Later runs take the same file and leave it where it is.
TEST(RunLockTest, MissingLockFileIsMadeTheDirectoryOwners) {
  if (skipWithoutOtherUser()) GTEST_SKIP() << "needs root and another user";
  struct {
    const char* what;
    bool directoryOfOther;  // the board's directory given to user 65534
    bool unprivileged;      // the run is user 65534's
    mode_t umask;
    uid_t owner;
  } const cases[] = {
      {"root's run in root's directory", false, false, 022, 0},
      {"root's run in a directory of user 65534", true, false, 022, kOther},
      {"the run of the directory's owner, user 65534", true, true, 022, kOther},
      {"root's run with the umask 0277", false, false, 0277, 0},
      {"root's run with the umask 0", false, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    makeBoard(dir);
    if (c.directoryOfOther) giveAway(dir.path());
    RunConditions conditions;
    conditions.unprivileged = c.unprivileged;
    conditions.hangGuardSeconds = 60;
    const mode_t mask = c.umask;
    conditions.beforeStart = [mask] { umask(mask); };
    const ProgramRun run = testing::runProgramWith(dir.path(), conditions);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    const struct stat made = lstatOf(dir / "CALLOSCN.LCK");
    EXPECT_TRUE(S_ISREG(made.st_mode));
    EXPECT_EQ(made.st_mode & 07777, 0600u);
    EXPECT_EQ(made.st_uid, c.owner);
    EXPECT_EQ(made.st_gid, c.owner);  // user 0's group is 0, user 65534's 65534
    EXPECT_EQ(made.st_size, 0);
    EXPECT_EQ(made.st_nlink, 1u);
    if (c.owner == 0) {
      EXPECT_FALSE(otherUserCanOpen(dir / "CALLOSCN.LCK"));
    }

    const ProgramRun again = testing::runProgramWith(dir.path(), conditions);
    EXPECT_EQ(again.status, 0) << again.errors;
    const struct stat kept = lstatOf(dir / "CALLOSCN.LCK");
    EXPECT_EQ(kept.st_ino, made.st_ino) << "the same file, neither removed nor renamed";
    EXPECT_EQ(kept.st_mode, made.st_mode);
    EXPECT_EQ(kept.st_uid, made.st_uid);
  }
}

// A lock file that exists is taken as it is, when it is a regular file of
// the run's user or the directory's owner that nobody else may open: its
// bytes, mode and owner stay, and it is the same file after the run.
TEST(RunLockTest, ExistingLockFileIsTakenAsItIs) {
  if (skipWithoutOtherUser()) GTEST_SKIP() << "needs root and another user";
  struct {
    const char* what;
    bool directoryOfOther;
    uid_t owner;
    mode_t mode;
  } const cases[] = {
      {"root's, 0600, in root's directory", false, 0, 0600},
      {"root's, 0400, in root's directory", false, 0, 0400},
      {"root's, 0700, in root's directory", false, 0, 0700},
      {"user 65534's, 0600, in that user's directory", true, kOther, 0600},
      {"root's, 0600, in a directory of user 65534", true, 0, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    makeBoard(dir);
    if (c.directoryOfOther) giveAway(dir.path());
    dir.write("CALLOSCN.LCK", "held since 1995\n");
    ASSERT_EQ(chmod((dir / "CALLOSCN.LCK").c_str(), c.mode), 0);
    if (c.owner != 0) giveAway(dir / "CALLOSCN.LCK");
    const struct stat before = lstatOf(dir / "CALLOSCN.LCK");
    RunConditions conditions;
    conditions.hangGuardSeconds = 60;
    const ProgramRun run = testing::runProgramWith(dir.path(), conditions);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    for (const std::string& report : kReports) EXPECT_TRUE(dir.exists(report)) << report;
    const struct stat after = lstatOf(dir / "CALLOSCN.LCK");
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(dir.read("CALLOSCN.LCK"), "held since 1995\n");
  }
}

// A lock file that another user could hold, or that is no regular file, is
// refused before anything is read: the failure report of run error 75, a
// line that says why, nothing written, and the lock file, and whatever a
// link names, as they were.
TEST(RunLockTest, LockFileAnotherUserCouldHoldIsRefused) {
  if (skipWithoutOtherUser()) GTEST_SKIP() << "needs root and another user";
  struct {
    const char* what;
    void (*make)(const ScratchDir& dir);
    bool unprivileged;  // the run is user 65534's, in that user's directory
    std::string why;
  } const cases[] = {
      {"a link to a file of root's",
       [](const ScratchDir& dir) {
         dir.write("SECRET", "root's own\n");
         ASSERT_EQ(chmod((dir / "SECRET").c_str(), 0600), 0);
         ASSERT_EQ(symlink("SECRET", (dir / "CALLOSCN.LCK").c_str()), 0);
       },
       false, "a symbolic link, not a regular file"},
      {"a link to nothing",
       [](const ScratchDir& dir) { ASSERT_EQ(symlink("ELSEWHERE", (dir / "CALLOSCN.LCK").c_str()), 0); }, false,
       "a symbolic link, not a regular file"},
      {"a link of another user's",
       [](const ScratchDir& dir) {
         dir.write("SECRET", "root's own\n");
         ASSERT_EQ(symlink("SECRET", (dir / "CALLOSCN.LCK").c_str()), 0);
         giveAway(dir / "CALLOSCN.LCK");
       },
       false, "a symbolic link, not a regular file"},
      {"a directory",
       [](const ScratchDir& dir) { std::filesystem::create_directory(dir / "CALLOSCN.LCK"); }, false,
       "a directory, not a regular file"},
      {"a named pipe", [](const ScratchDir& dir) { ASSERT_EQ(mkfifo((dir / "CALLOSCN.LCK").c_str(), 0600), 0); },
       false, "a named pipe, not a regular file"},
      {"a file of another user",
       [](const ScratchDir& dir) {
         dir.write("CALLOSCN.LCK", "");
         ASSERT_EQ(chmod((dir / "CALLOSCN.LCK").c_str(), 0600), 0);
         giveAway(dir / "CALLOSCN.LCK");
       },
       false, "owned by user 65534, neither the run's user (0) nor the directory's owner (0)"},
      {"mode 0644",
       [](const ScratchDir& dir) {
         dir.write("CALLOSCN.LCK", "");
         ASSERT_EQ(chmod((dir / "CALLOSCN.LCK").c_str(), 0644), 0);
       },
       false, "mode 0644 lets other users open it"},
      {"mode 0660",
       [](const ScratchDir& dir) {
         dir.write("CALLOSCN.LCK", "");
         ASSERT_EQ(chmod((dir / "CALLOSCN.LCK").c_str(), 0660), 0);
       },
       false, "mode 0660 lets other users open it"},
      {"mode 0602",
       [](const ScratchDir& dir) {
         dir.write("CALLOSCN.LCK", "");
         ASSERT_EQ(chmod((dir / "CALLOSCN.LCK").c_str(), 0602), 0);
       },
       false, "mode 0602 lets other users open it"},
      {"root's file, 0600, in the directory of the run's user",
       [](const ScratchDir& dir) {
         giveAway(dir.path());
         dir.write("CALLOSCN.LCK", "");
         ASSERT_EQ(chmod((dir / "CALLOSCN.LCK").c_str(), 0600), 0);
       },
       true, "permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    makeBoard(dir);
    c.make(dir);
    const std::vector<std::string> before = dir.names();
    const struct stat lockBefore = lstatOf(dir / "CALLOSCN.LCK");
    const std::string secret = dir.exists("SECRET") ? dir.read("SECRET") : "";
    RunConditions conditions;
    conditions.unprivileged = c.unprivileged;
    conditions.hangGuardSeconds = 60;
    const ProgramRun run = testing::runProgramWith(dir.path(), conditions);
    EXPECT_EQ(run.status, 75);
    EXPECT_EQ(run.errors, "calloscn: CALLOSCN.LCK: " + c.why + "; nothing was written\n");
    EXPECT_EQ(run.output, "\nPath/File access error in line No line number in module CALLOSCN at address 0006:0010\n");
    EXPECT_EQ(dir.names(), before);
    const struct stat lockAfter = lstatOf(dir / "CALLOSCN.LCK");
    EXPECT_EQ(lockAfter.st_ino, lockBefore.st_ino);
    EXPECT_EQ(lockAfter.st_mode, lockBefore.st_mode);
    EXPECT_EQ(lockAfter.st_uid, lockBefore.st_uid);
    if (!secret.empty()) {
      EXPECT_EQ(dir.read("SECRET"), secret);
    }
  }
}

// A run that may not create the lock file in the board's directory goes on
// without it, as before the lock file. Here the reports go through the
// sysop's own link, and the bulletins' paths, into a directory of the
// run's user.
TEST(RunLockTest, RunGoesOnWhereTheLockFileCannotBeMade) {
  if (skipWithoutOtherUser()) GTEST_SKIP() << "needs root and another user";
  ScratchDir alone;
  Config config;
  config.plainBulletinPath = "OUT\\PLAIN.BBS";
  config.colourBulletinPath = "OUT\\COLOUR.BBS";
  alone.write("CALLOSCN.CFG", config.text());
  alone.write("CALLERS.LOG", kLog);
  std::filesystem::create_directory(alone / "OUT");
  const ProgramRun expected = testing::runProgram(alone.path());
  ASSERT_EQ(expected.status, 0) << expected.errors;

  ScratchDir dir;
  makeBoard(dir);
  dir.write("CALLOSCN.CFG", config.text());
  std::filesystem::create_directory(dir / "OUT");
  giveAway(dir / "OUT");
  ASSERT_EQ(symlink("OUT/CALLOSCN.LOG", (dir / "CALLOSCN.LOG").c_str()), 0);
  RunConditions conditions;
  conditions.unprivileged = true;
  conditions.hangGuardSeconds = 60;
  const ProgramRun run = testing::runProgramWith(dir.path(), conditions);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output, expected.output);
  EXPECT_FALSE(dir.exists("CALLOSCN.LCK"));
  EXPECT_EQ(dir.read("OUT/CALLOSCN.LOG"), alone.read("CALLOSCN.LOG"));
  for (const char* bulletin : {"OUT/PLAIN.BBS", "OUT/COLOUR.BBS"}) {
    EXPECT_EQ(dir.read(bulletin), alone.read(bulletin)) << bulletin;
  }
}

}  // namespace
}  // namespace calloscn
