#include "system/text_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>

#include "support/run_errors.h"
#include "support/temp_files.h"
#include "system/file_registry.h"
#include "system/run_error.h"
#include "system/sysio.h"

namespace calloscn {
namespace {

using testing::errorOf;
using testing::expectRunError;
using testing::TempDir;
using testing::readFile;
using testing::writeFile;

const std::string kOldReport = "the previous report\r\n";

mode_t modeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

// A closed writer refuses every write with "Bad file name or number"; an
// empty write to an open one adds nothing.
bool isClosed(TextWriter& writer) { return errorOf([&] { writer.write(""); }) == 52; }

TEST(TextWriter, WritesTheBytesAsTheyCome) {
  TempDir dir;
  TextWriter writer;
  writer.open(dir / "CALLOSCN.LOG");
  EXPECT_FALSE(isClosed(writer));
  writer.write("Calls:");
  writer.write(" 7 -7 \r\n");
  writer.write(" 2400 ");
  writer.write("");
  writer.write("bps\r\n");
  writer.write(std::string(100, '\xdb'));  // a line is never broken by width
  writer.write("\x1b[0m\r\n");
  writer.close();
  EXPECT_TRUE(isClosed(writer));
  EXPECT_EQ(readFile(dir / "CALLOSCN.LOG"),
            "Calls: 7 -7 \r\n 2400 bps\r\n" + std::string(100, '\xdb') + "\x1b[0m\r\n");
  EXPECT_EQ(dir.names(), std::set<std::string>{"CALLOSCN.LOG"});
}

TEST(TextWriter, ReplacesAnExistingReportEntirely) {
  TempDir dir;
  writeFile(dir / "report.txt", std::string(5000, 'x'));
  TextWriter writer;
  writer.open(dir / "report.txt");
  writer.write("short");
  writer.close();
  EXPECT_EQ(readFile(dir / "report.txt"), "short");
}

TEST(TextWriter, ClosingWithoutWritingLeavesAnEmptyFile) {
  TempDir dir;
  writeFile(dir / "report.txt", kOldReport);
  TextWriter writer;
  writer.open(dir / "report.txt");
  writer.close();
  EXPECT_EQ(readFile(dir / "report.txt"), "");
  EXPECT_EQ(dir.names(), std::set<std::string>{"report.txt"});
}

TEST(TextWriter, LargeReportsArriveInOrder) {
  TempDir dir;
  std::string expected;
  TextWriter writer;
  writer.open(dir / "big.txt");
  for (int i = 0; i < 20000; ++i) {
    std::string line = "line " + std::to_string(i);
    writer.write(line);
    writer.write("\r\n");
    expected += line + "\r\n";
  }
  std::string block(300'000, 'b');
  writer.write(block);
  expected += block;
  writer.close();
  EXPECT_EQ(readFile(dir / "big.txt"), expected);
}

// The operator's bulletin may be configured in capitals while the file on
// disk is in small letters: that file is replaced, no second one appears.
TEST(TextWriter, ReplacesTheReportFoundInAnyCase) {
  TempDir dir;
  std::filesystem::create_directory(dir / "Bulletins");
  writeFile(dir / "Bulletins/stats.ans", kOldReport);
  TextWriter writer;
  writer.open(testing::dosForm(dir / "BULLETINS/STATS.ANS"));
  writer.write("new");
  writer.close();
  EXPECT_EQ(readFile(dir / "Bulletins/stats.ans"), "new");
  EXPECT_EQ(dir.names(), std::set<std::string>{"Bulletins"});
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "Bulletins"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(TextWriter, ReopensOnAnotherPathAfterClose) {
  TempDir dir;
  TextWriter writer;
  writer.open(dir / "a.txt");
  writer.write("a");
  writer.close();
  writer.close();  // closing a closed writer does nothing
  writer.open(dir / "b.txt");
  writer.write("b");
  writer.close();
  EXPECT_EQ(readFile(dir / "a.txt"), "a");
  EXPECT_EQ(readFile(dir / "b.txt"), "b");
}

TEST(TextWriter, DestroyedWithoutCloseKeepsThePreviousReport) {
  TempDir dir;
  writeFile(dir / "report.txt", kOldReport);
  {
    TextWriter writer;
    writer.open(dir / "report.txt");
    writer.write(std::string(200'000, 'n'));
  }
  EXPECT_EQ(readFile(dir / "report.txt"), kOldReport);
  EXPECT_EQ(dir.names(), std::set<std::string>{"report.txt"});
}

TEST(TextWriter, FollowsASymbolicLinkAndKeepsIt) {
  TempDir dir;
  std::filesystem::create_directory(dir / "real");
  writeFile(dir / "real/bulletin.ans", kOldReport);
  std::filesystem::create_symlink("real/bulletin.ans", dir / "link.ans");
  std::filesystem::create_symlink("link.ans", dir / "link2.ans");
  std::filesystem::create_symlink(dir / "real/new.ans", dir / "dangling.ans");

  TextWriter writer;
  writer.open(dir / "link2.ans");
  writer.write("new");
  writer.close();
  writer.open(dir / "dangling.ans");
  writer.write("created");
  writer.close();

  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ans"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link2.ans"));
  EXPECT_EQ(std::filesystem::read_symlink(dir / "link2.ans"), "link.ans");
  EXPECT_EQ(readFile(dir / "real/bulletin.ans"), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling.ans"));
  EXPECT_EQ(readFile(dir / "real/new.ans"), "created");
  EXPECT_EQ(dir.names(), (std::set<std::string>{"real", "link.ans", "link2.ans",
                                                "dangling.ans"}));
}

TEST(TextWriter, SymbolicLinkLoopIsPathNotFound) {
  TempDir dir;
  std::filesystem::create_symlink("b", dir / "a");
  std::filesystem::create_symlink("a", dir / "b");
  TextWriter writer;
  EXPECT_EQ(errorOf([&] { writer.open(dir / "a"); }), 76);
}

TEST(TextWriter, KeepsPermissionBitsAndOwner) {
  TempDir dir;
  writeFile(dir / "report.txt", kOldReport);
  chmod((dir / "report.txt").c_str(), 0640);
  bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown((dir / "report.txt").c_str(), 65534, 65534), 0);
  }
  TextWriter writer;
  writer.open(dir / "report.txt");
  writer.write("new");
  writer.close();
  EXPECT_EQ(modeOf(dir / "report.txt"), 0640u);
  if (root) {
    struct stat st;
    ASSERT_EQ(stat((dir / "report.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }
}

// The umask counts as it was when the process started: the writer reads it
// once, since reading it means setting it.
TEST(TextWriter, NewReportGetsTheUsualModeForNewFiles) {
  TempDir dir;
  const mode_t atStart = umask(077);
  TextWriter writer;
  writer.open(dir / "report.txt");
  writer.close();
  umask(atStart);
  EXPECT_EQ(modeOf(dir / "report.txt"), 0666u & ~atStart);
}

// Tests of the error paths follow. Each checks the error number and that
// the previous report and the directory are exactly as they were.

class WriterFailure : public ::testing::Test {
 protected:
  void SetUp() override { writeFile(dir / "report.txt", kOldReport); }

  void expectOldReportAlone() {
    EXPECT_EQ(readFile(dir / "report.txt"), kOldReport);
    EXPECT_EQ(dir.names(), std::set<std::string>{"report.txt"});
  }

  TempDir dir;
  SysCallsGuard guard;
};

TEST_F(WriterFailure, DiskFullWhileWriting) {
  TextWriter writer;
  writer.open(dir / "report.txt");
  writer.write("part of a report");
  sysCalls().write = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  expectRunError([&] { writer.close(); }, 61, Site::writerClose);
  EXPECT_TRUE(isClosed(writer));
  expectOldReportAlone();
  // The failed report is gone; the writer is closed and may be used again.
  EXPECT_EQ(errorOf([&] { writer.write("x"); }), 52);
}

TEST_F(WriterFailure, DiskFullAfterAShortWrite) {
  static int calls;
  calls = 0;
  sysCalls().write = [](int fd, const void* buf, size_t count) -> ssize_t {
    if (++calls == 1) return realSysCalls().write(fd, buf, count / 2);
    errno = ENOSPC;
    return -1;
  };
  TextWriter writer;
  writer.open(dir / "report.txt");
  EXPECT_EQ(errorOf([&] { writer.write(std::string(100'000, 'x')); }), 61);
  EXPECT_EQ(calls, 2);
  expectOldReportAlone();
}

TEST_F(WriterFailure, FailuresOfEachStepOfTheReplacement) {
  struct Case {
    const char* what;
    std::function<void()> inject;
    int number;
    int systemError;  // the errno the error carries for the line that explains it
  };
  static int injected;
  const std::vector<Case> cases = {
      {"write EIO",
       [] {
         injected = EIO;
         sysCalls().write = [](int, const void*, size_t) -> ssize_t {
           errno = injected;
           return -1;
         };
       },
       75, EIO},
      {"write EDQUOT",
       [] {
         injected = EDQUOT;
         sysCalls().write = [](int, const void*, size_t) -> ssize_t {
           errno = injected;
           return -1;
         };
       },
       61, EDQUOT},
      {"write accepts nothing",
       [] { sysCalls().write = [](int, const void*, size_t) -> ssize_t { return 0; }; }, 61, ENOSPC},
      {"fsync EIO",
       [] {
         sysCalls().fsync = [](int) {
           errno = EIO;
           return -1;
         };
       },
       75, EIO},
      {"fsync ENOSPC",
       [] {
         sysCalls().fsync = [](int) {
           errno = ENOSPC;
           return -1;
         };
       },
       61, ENOSPC},
      {"close EIO",
       [] {
         sysCalls().close = [](int fd) {
           realSysCalls().close(fd);
           errno = EIO;
           return -1;
         };
       },
       75, EIO},
      {"rename EACCES",
       [] {
         sysCalls().rename = [](const char*, const char*) {
           errno = EACCES;
           return -1;
         };
       },
       75, EACCES},
      {"rename EBUSY",
       [] {
         sysCalls().rename = [](const char*, const char*) {
           errno = EBUSY;
           return -1;
         };
       },
       70, EBUSY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextWriter writer;
    writer.open(dir / "report.txt");
    writer.write("the new report\r\n");
    c.inject();
    try {
      writer.close();
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number, c.number);
      EXPECT_EQ(e.systemError, c.systemError);
    }
    sysCalls() = realSysCalls();
    EXPECT_TRUE(isClosed(writer));
    expectOldReportAlone();
  }
}

TEST_F(WriterFailure, OpenFailuresFollowTheFileSystemsAnswer) {
  struct Case {
    int err;
    int number;
  };
  const std::vector<Case> cases = {
      {ENOENT, 76}, {ENOTDIR, 76}, {EACCES, 75}, {EPERM, 75}, {EROFS, 75}, {ENOSPC, 61},
      {EDQUOT, 61}, {EMFILE, 67},  {ENFILE, 67}, {EBUSY, 70}, {ETXTBSY, 70}, {EIO, 75},
  };
  static int injected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    injected = c.err;
    // Only the creation of the new file fails; the old one can be looked at.
    sysCalls().open = [](const char* path, int flags, mode_t mode) {
      if (flags & O_CREAT) {
        errno = injected;
        return -1;
      }
      return realSysCalls().open(path, flags, mode);
    };
    TextWriter writer;
    expectRunError([&] { writer.open(dir / "report.txt"); }, c.number, Site::writerOpen);
    try {
      writer.open(dir / "report.txt");
    } catch (const RunError& e) {
      EXPECT_EQ(e.systemError, c.err) << "the system's answer, for the line that explains the failure";
    }
    EXPECT_TRUE(isClosed(writer));
    expectOldReportAlone();
  }
}

TEST_F(WriterFailure, WritingToAClosedWriterIsBadFileNumber) {
  TextWriter writer;
  writer.close();  // closing a writer that is not open does nothing
  expectRunError([&] { writer.write("x"); }, 52, Site::writerWrite);
  expectOldReportAlone();
}

TEST_F(WriterFailure, TheSameFileOpenTwiceIsFileAlreadyOpen) {
  TextWriter first;
  first.open(dir / "report.txt");
  EXPECT_EQ(errorOf([&] { first.open(dir / "other.txt"); }), 55);
  TextWriter second;
  EXPECT_EQ(errorOf([&] { second.open(dir / "report.txt"); }), 55);
  // A new report that does not exist yet is known by its name as well.
  TextWriter third;
  third.open(dir / "new.txt");
  EXPECT_EQ(errorOf([&] { second.open(dir / "new.txt"); }), 55);
  third.close();
  first.close();
  std::filesystem::remove(dir / "new.txt");
  // A report that a reader still has open, under any name: a reader enters
  // the file it has open by its device and inode.
  std::filesystem::create_hard_link(dir / "report.txt", dir / "alias.txt");
  {
    struct stat st;
    ASSERT_EQ(stat((dir / "report.txt").c_str(), &st), 0);
    const int ticket = file_registry::add({st.st_dev, st.st_ino, {}});
    EXPECT_EQ(errorOf([&] { second.open(dir / "alias.txt"); }), 55);
    file_registry::remove(ticket);
  }
  std::filesystem::remove(dir / "alias.txt");
  second.open(dir / "report.txt");
  second.write(kOldReport);
  second.close();
  expectOldReportAlone();
}

// Only a regular file is ever replaced: a directory, or a device such as
// /dev/null, stays what it is.
TEST_F(WriterFailure, TargetThatIsNoFileIsPathFileAccessError) {
  std::filesystem::create_directory(dir / "sub");
  std::filesystem::create_symlink("/dev/null", dir / "null");
  for (std::string target : {dir / "sub", dir / "sub/", dir / "null", std::string("/dev/null")}) {
    SCOPED_TRACE(target);
    TextWriter writer;
    EXPECT_EQ(errorOf([&] { writer.open(target); }), 75);
  }
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  std::filesystem::remove(dir / "sub");
  std::filesystem::remove(dir / "null");
  expectOldReportAlone();
}

TEST_F(WriterFailure, UnfinishedReportsAreDiscardedAtTheEnd) {
  TextWriter first;
  TextWriter second;
  first.open(dir / "report.txt");
  second.open(dir / "other.txt");
  first.write("unfinished");
  TextWriter::discardUnfinishedReports();
  EXPECT_TRUE(isClosed(first));
  EXPECT_TRUE(isClosed(second));
  expectOldReportAlone();
  // The writers are closed, not broken: the report may be written anew.
  first.open(dir / "report.txt");
  first.write(kOldReport);
  first.close();
  expectOldReportAlone();
}

// Runs `body` in a child process and returns its exit status; the child
// reports its findings through the status so the parent can assert them.
int inChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    int status = 99;
    try {
      status = body();
    } catch (...) {
      status = 98;
    }
    _exit(status);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// A real write failure: the kernel refuses to let the file grow beyond the
// limit, as a full disk would.
TEST_F(WriterFailure, FileSizeLimitLeavesThePreviousReport) {
  int status = inChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 97;
    TextWriter writer;
    writer.open(dir / "report.txt");
    return errorOf([&] {
      for (int i = 0; i < 10000; ++i) {
        writer.write("a line of the bulletin that will not fit\r\n");
      }
      writer.close();
    });
  });
  EXPECT_EQ(status, 61);
  expectOldReportAlone();
}

TEST_F(WriterFailure, ExitDuringAReportLeavesThePreviousOne) {
  int status = inChild([&] {
    TextWriter writer;  // never destroyed: exit() does not unwind
    writer.open(dir / "report.txt");
    writer.write("half a report");
    std::exit(3);
    return 0;
  });
  EXPECT_EQ(status, 3);
  expectOldReportAlone();
}

// Drops root privileges in the child (tests run as root, which may write
// anything); returns false when that is not possible.
bool becomeNobody() {
  if (geteuid() != 0) return true;
  return setresgid(65534, 65534, 65534) == 0 && setresuid(65534, 65534, 65534) == 0;
}

TEST_F(WriterFailure, ReadOnlyReportOrDirectoryIsPathFileAccessError) {
  chmod(dir.path().c_str(), 0755);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(dir.path().c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown((dir / "report.txt").c_str(), 65534, 65534), 0);
  }
  // The error of opening the report as an unprivileged user, 97 when the
  // child cannot become one.
  const auto openAsNobody = [&] {
    if (!becomeNobody()) return 97;
    TextWriter writer;
    return errorOf([&] { writer.open(dir / "report.txt"); });
  };
  chmod((dir / "report.txt").c_str(), 0444);
  int status = inChild(openAsNobody);
  if (status == 97) GTEST_SKIP() << "cannot drop root privileges to check access rights";
  EXPECT_EQ(status, 75) << "read-only report";
  expectOldReportAlone();

  chmod((dir / "report.txt").c_str(), 0644);
  chmod(dir.path().c_str(), 0555);
  status = inChild(openAsNobody);
  chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(status, 75) << "read-only directory";
  expectOldReportAlone();
}

}  // namespace
}  // namespace calloscn
