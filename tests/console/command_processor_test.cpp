#include "console/command_processor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "system/sysio.h"

namespace calloscn {
namespace {

namespace fs = std::filesystem;

std::string trimmed(const Console& con, int row) {
  std::string s = rowText(con, row);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Each test runs in a fresh directory of its own, which is also the
// current directory, so that a command run by mistake would leave its
// traces there.
class CommandProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/calloscn-cmd-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_ = fs::current_path();
    fs::current_path(dir_);
    clearScreen(con_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  std::string file(const std::string& name, const std::string& bytes) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  fs::path dir_;
  fs::path old_;
  Console con_;
};

TEST_F(CommandProcessorTest, ClsClearsAllRowsAndHomesTheCursor) {
  for (const char* command : {"CLS", "cls", "Cls"}) {
    SCOPED_TRACE(command);
    for (auto& r : con_.cells) r.fill(Cell{'#', 0x1E});
    con_.row = 25;
    con_.column = 80;
    runShellCommand(con_, command);
    EXPECT_EQ(con_.row, 1);
    EXPECT_EQ(con_.column, 1);
    for (int r = 1; r <= kRows; ++r) {
      EXPECT_EQ(trimmed(con_, r), "") << "row " << r;
      EXPECT_EQ(con_.at(r, 80).attr, kLightGrey);
    }
  }
}

TEST_F(CommandProcessorTest, TypeShowsColouredLines) {
  std::string path = file("BULL.ANS", "\x1b[1;33mHello\r\n\x1b[0;37mWorld\r\n");
  runShellCommand(con_, "TYPE " + path);
  EXPECT_EQ(trimmed(con_, 1), "Hello");
  EXPECT_EQ(trimmed(con_, 2), "World");
  EXPECT_EQ(con_.at(1, 1).attr, 0x0E);
  EXPECT_EQ(con_.at(2, 1).attr, kLightGrey);
  EXPECT_EQ(con_.row, 3);
  EXPECT_EQ(con_.column, 1);
}

TEST_F(CommandProcessorTest, TypeShowsFileContents) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows;  // rows 1 ... n, trimmed
    int endRow;
    int endColumn;
  };
  std::string longLine(159, 'L');
  const std::vector<Case> cases = {
      {"159-character line wraps once", longLine + "\r\nnext\r\n",
       {std::string(80, 'L'), std::string(79, 'L'), "next"}, 4, 1},
      {"CTRL-Z ends the file", "abc\x1a" "def\r\n", {"abc", ""}, 1, 4},
      {"box characters", "\xc9\xcd\xbb\r\n\xc8\xcd\xbc", {"\xc9\xcd\xbb", "\xc8\xcd\xbc"}, 2, 4},
      {"empty file", "", {""}, 1, 1},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    clearScreen(con_);
    std::string path = file("case.txt", tc.bytes);
    runShellCommand(con_, "TYPE " + path);
    for (std::size_t i = 0; i < tc.rows.size(); ++i) {
      EXPECT_EQ(trimmed(con_, static_cast<int>(i) + 1), tc.rows[i]) << "row " << i + 1;
    }
    EXPECT_EQ(con_.row, tc.endRow);
    EXPECT_EQ(con_.column, tc.endColumn);
  }
}

TEST_F(CommandProcessorTest, SequenceSplitAcrossReadChunksStillColours) {
  std::string bytes(4094, 'b');
  bytes += "\x1b[1;31mR";
  runShellCommand(con_, "TYPE " + file("split.ans", bytes));
  // 4094 characters fill 51 rows and 14 columns; the screen scrolled, so R
  // stands on the bottom row in column 15. The line end after the command
  // scrolls rows 1 to 24 only.
  EXPECT_EQ(con_.at(25, 15).ch, 'R');
  EXPECT_EQ(con_.at(25, 15).attr, 0x0C);
  EXPECT_EQ(con_.at(25, 14).attr, kLightGrey);
  EXPECT_EQ(con_.row, 24);
}

TEST_F(CommandProcessorTest, OutputEndingOnTheBottomRowEndsTheLine) {
  std::string bytes;
  for (int i = 1; i <= 30; ++i) bytes += "L" + std::to_string(100 + i) + "\r\n";
  runShellCommand(con_, "TYPE " + file("long.txt", bytes));
  // The file left the cursor on row 25; the line end scrolls rows 1 to 24.
  EXPECT_EQ(con_.row, 24);
  EXPECT_EQ(con_.column, 1);
  EXPECT_EQ(trimmed(con_, 1), "L108");
  EXPECT_EQ(trimmed(con_, 23), "L130");
  EXPECT_EQ(trimmed(con_, 24), "");
  EXPECT_EQ(trimmed(con_, 25), "");
}

TEST_F(CommandProcessorTest, BadTargetsPrintAMessageAndTheRunGoesOn) {
  fs::create_directory(dir_ / "adir");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"TYPE " + (dir_ / "MISSING.BBS").string(), "File not found - " + (dir_ / "MISSING.BBS").string()},
      {"TYPE " + (dir_ / "adir").string(), "Access denied - " + (dir_ / "adir").string()},
      {"DIR", "Bad command or file name"},
      {"type", "Required parameter missing"},
      {"", "Bad command or file name"},
  };
  for (const auto& [command, text] : cases) {
    SCOPED_TRACE(command);
    clearScreen(con_);
    runShellCommand(con_, command);
    EXPECT_EQ(trimmed(con_, 1), text);
    EXPECT_EQ(con_.row, 2);
    EXPECT_EQ(con_.column, 1);
  }
}

TEST_F(CommandProcessorTest, MessageOnTheBottomRowLeavesTheCursorOnRowTwentyFour) {
  con_.row = 25;
  runShellCommand(con_, "TYPE nothing-here");
  EXPECT_EQ(con_.row, 24);
  EXPECT_EQ(con_.column, 1);
  EXPECT_EQ(trimmed(con_, 23), "File not found - nothing-here");
}

TEST_F(CommandProcessorTest, ShellSyntaxInAPathIsOnlyAName) {
  // Names that the file-name rules allow are shown from the file of exactly
  // that name.
  const std::vector<std::string> names = {"$(touch pwned)", "x&touch pwned", "`touch pwned`", "x && touch pwned"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    clearScreen(con_);
    std::string path = file(name, "shown " + name + "\r\n");
    runShellCommand(con_, "TYPE " + path);
    EXPECT_EQ(trimmed(con_, 1), "shown " + name);

    clearScreen(con_);
    runShellCommand(con_, "TYPE " + name);  // relative, in the current directory
    EXPECT_EQ(trimmed(con_, 1), "shown " + name);

    clearScreen(con_);
    runShellCommand(con_, "TYPE missing " + name);
    EXPECT_EQ(trimmed(con_, 1), "File not found - missing " + name);
  }
  // Names the rules refuse get the processor's message under the name as
  // written.
  for (const std::string name : {"a;touch pwned", "b|touch pwned", "c>pwned"}) {
    SCOPED_TRACE(name);
    clearScreen(con_);
    runShellCommand(con_, "TYPE " + name);
    EXPECT_EQ(trimmed(con_, 1), "Invalid file name - " + name);
  }
  runShellCommand(con_, "CLS & touch pwned");
  runShellCommand(con_, "touch pwned");
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
  EXPECT_FALSE(fs::exists(dir_ / "c"));
}

TEST_F(CommandProcessorTest, ControlBytesInANameAreShownNotObeyed) {
  std::string name = "no\x1b[2Jsuch\a";
  con_.row = 3;
  runShellCommand(con_, "TYPE " + name);
  EXPECT_EQ(trimmed(con_, 3), "Invalid file name - " + name);
  EXPECT_EQ(con_.beeps, 0);
  EXPECT_EQ(con_.row, 4);
}

// Tests of the error paths of TYPE follow. The file system's calls fail one
// at a time, as they would for a bulletin with the wrong permissions or on a
// failing disk; TYPE shows its message or stops, and the run goes on.

// One answer of the injected read: the bytes it delivers, or the errno it
// fails with.
struct ReadStep {
  std::string bytes;
  int err = 0;
};

// What the injected calls do and what they saw. The table holds plain
// function pointers, so the calls find their instructions here.
struct Injected {
  int openErrno = 0;             // open fails with this; 0: the real open
  int fstatErrno = 0;            // fstat fails with this; 0: the real fstat
  std::vector<ReadStep> reads;   // the answers of read; after them, the end of the file
  bool scriptedReads = false;    // false: the real read
  std::size_t readCalls = 0;
  std::vector<int> opened;       // descriptors that open gave
  std::vector<int> closed;       // descriptors given to close
};
Injected gInjected;

class TypeFailureTest : public CommandProcessorTest {
 protected:
  void SetUp() override {
    CommandProcessorTest::SetUp();
    file("BULL.BBS", "the bulletin\r\n");
    gInjected = Injected{};
    sysCalls().open = [](const char* path, int flags, mode_t mode) {
      if (gInjected.openErrno != 0) {
        errno = gInjected.openErrno;
        return -1;
      }
      int fd = realSysCalls().open(path, flags, mode);
      if (fd >= 0) gInjected.opened.push_back(fd);
      return fd;
    };
    sysCalls().fstat = [](int fd, struct stat* st) {
      if (gInjected.fstatErrno != 0) {
        errno = gInjected.fstatErrno;
        return -1;
      }
      return realSysCalls().fstat(fd, st);
    };
    sysCalls().read = [](int fd, void* buffer, size_t count) -> ssize_t {
      if (!gInjected.scriptedReads) return realSysCalls().read(fd, buffer, count);
      std::size_t step = gInjected.readCalls++;
      if (step >= gInjected.reads.size()) return 0;
      const ReadStep& answer = gInjected.reads[step];
      if (answer.err != 0) {
        errno = answer.err;
        return -1;
      }
      std::size_t n = std::min(count, answer.bytes.size());
      std::memcpy(buffer, answer.bytes.data(), n);
      return static_cast<ssize_t>(n);
    };
    sysCalls().close = [](int fd) {
      gInjected.closed.push_back(fd);
      return realSysCalls().close(fd);
    };
  }

  SysCallsGuard guard_;
};

TEST_F(TypeFailureTest, AFileThatCannotBeOpenedGetsTheProcessorsMessage) {
  const std::vector<std::pair<int, std::string>> cases = {
      {EACCES, "Access denied - BULL.BBS"},
      {ENOENT, "File not found - BULL.BBS"},
      {EMFILE, "File not found - BULL.BBS"},
      {EIO, "File not found - BULL.BBS"},
  };
  for (const auto& [err, text] : cases) {
    SCOPED_TRACE(err);
    clearScreen(con_);
    gInjected.openErrno = err;
    runShellCommand(con_, "TYPE BULL.BBS");
    EXPECT_EQ(trimmed(con_, 1), text);
    EXPECT_EQ(trimmed(con_, 2), "");
    EXPECT_EQ(con_.row, 2);
    EXPECT_EQ(con_.column, 1);
    EXPECT_TRUE(gInjected.closed.empty());
  }
}

TEST_F(TypeFailureTest, AFileThatCannotBeLookedAtIsAccessDeniedAndClosed) {
  gInjected.fstatErrno = EIO;
  runShellCommand(con_, "TYPE BULL.BBS");
  EXPECT_EQ(trimmed(con_, 1), "Access denied - BULL.BBS");
  EXPECT_EQ(trimmed(con_, 2), "");
  EXPECT_EQ(con_.row, 2);
  EXPECT_EQ(con_.column, 1);
  ASSERT_EQ(gInjected.opened.size(), 1u);
  EXPECT_EQ(gInjected.closed, gInjected.opened);
}

// A read that fails ends the file where it stands: what was shown stays,
// no message follows, and the file is closed.
TEST_F(TypeFailureTest, AReadErrorMidwayEndsTheFileQuietly) {
  gInjected.scriptedReads = true;
  gInjected.reads = {{"Hello\r\nWor"}, {"", EIO}, {"ld\r\n"}};
  runShellCommand(con_, "TYPE BULL.BBS");
  EXPECT_EQ(trimmed(con_, 1), "Hello");
  EXPECT_EQ(trimmed(con_, 2), "Wor");
  EXPECT_EQ(trimmed(con_, 3), "");
  EXPECT_EQ(con_.row, 2);
  EXPECT_EQ(con_.column, 4);
  EXPECT_EQ(gInjected.readCalls, 2u);
  ASSERT_EQ(gInjected.opened.size(), 1u);
  EXPECT_EQ(gInjected.closed, gInjected.opened);
}

// An interrupted read is only tried again: nothing of the file is lost.
TEST_F(TypeFailureTest, AnInterruptedReadLosesNothing) {
  gInjected.scriptedReads = true;
  gInjected.reads = {{"Hel"}, {"", EINTR}, {"lo\r\nWorld\r\n"}};
  runShellCommand(con_, "TYPE BULL.BBS");
  EXPECT_EQ(trimmed(con_, 1), "Hello");
  EXPECT_EQ(trimmed(con_, 2), "World");
  EXPECT_EQ(con_.row, 3);
  EXPECT_EQ(con_.column, 1);
  EXPECT_EQ(gInjected.readCalls, 4u);  // the last one finds the end of the file
  EXPECT_EQ(gInjected.closed, gInjected.opened);
}

}  // namespace
}  // namespace calloscn
