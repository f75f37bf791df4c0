// The picture library of --png through the whole program: opened by the
// absolute path the program was built with, so that a library planted
// where a search by name would look is never loaded, and loaded before the
// caller log is read; and the line of a run whose library cannot be loaded.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "reports/bulletin_picture.h"
#include "runctl/failure_note.h"
#include "runctl/run_steps.h"
#include "runctl/settings.h"
#include "support/board.h"
#include "support/compressed_logs.h"
#include "support/png_picture.h"
#include "text/cp437.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::RunConditions;
using testing::runProgramWith;
using testing::ScratchDir;

constexpr const char* kMark = "PLANTED-LIBRARY-LOADED";

const std::string kLog = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400");

// Whether a process started in dir leaves the planted library's mark when
// it loads the library at `path`: the mark the test looks for is real.
bool leavesMark(const ScratchDir& dir, const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(2);
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    _exit(library != nullptr && std::filesystem::exists(kMark) ? 0 : 1);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  return WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
}

// With an empty element in LD_LIBRARY_PATH, a library looked up by its name
// is looked for in the current directory first: the board's, which the
// BBS's own user may write to.
TEST(PictureLibraryRunTest, ALibraryPlantedInTheBoardsDirectoryIsNotLoaded) {
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("CALLERS.LOG", kLog);
  std::filesystem::create_directory(dir / "pics");
  std::filesystem::copy_file(CALLOSCN_PLANTED_LIBRARY, dir / "libansilove.so.1");
  ASSERT_TRUE(leavesMark(dir, dir / "libansilove.so.1"));
  std::filesystem::remove(dir / kMark);

  for (const char* searched : {":", "/nonexistent::/usr/lib"}) {
    SCOPED_TRACE(searched);
    RunConditions conditions;
    conditions.args = {"--png", "pics"};
    conditions.beforeStart = [searched] { setenv("LD_LIBRARY_PATH", searched, 1); };
    const ProgramRun run = runProgramWith(dir.path(), conditions);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_FALSE(dir.exists(kMark)) << "the planted library was loaded";
    const std::string picture = dir.read("pics/PLAIN.png");
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(testing::decode(picture).width, 640u);
  }
}

// The libraries that libansilove and libarchive need are looked up by
// their names when the run loads those two, by then in the board's
// directory: one planted there under such a name is not loaded either.
TEST(PictureLibraryRunTest, LibrariesTheyNeedAreNotTakenFromTheBoardsDirectory) {
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("CALLERS.LOG", testing::compressedWith("gzip -c", kLog));
  std::filesystem::create_directory(dir / "pics");
  for (const char* needed : {"libgd.so.3", "libxml2.so.2", "libnettle.so.8"}) {
    std::filesystem::copy_file(CALLOSCN_PLANTED_LIBRARY, dir / needed);
  }
  RunConditions conditions;
  conditions.args = {"--png", "pics"};
  conditions.beforeStart = [] { setenv("LD_LIBRARY_PATH", ":", 1); };
  const ProgramRun run = runProgramWith(dir.path(), conditions);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_FALSE(dir.exists(kMark)) << "a planted library was loaded";
  EXPECT_NE(dir.read("CALLOSCN.LOG").find("2400  baud calls : 1"), std::string::npos) << "the gzip'd log was read";
  EXPECT_FALSE(dir.read("pics/PLAIN.png").empty());
}

// The loader's own account of the files it loads (LD_DEBUG=files), from a
// run whose caller log is missing: the run ends before the log is read.
std::string loaderAccount(const ScratchDir& dir, const std::vector<std::string>& args, int& status) {
  dir.write("CALLOSCN.CFG", Config{}.text());
  std::filesystem::create_directories(dir / "pics");
  RunConditions conditions;
  conditions.args = args;
  const std::string prefix = dir / "loader";
  conditions.beforeStart = [prefix] {
    setenv("LD_DEBUG", "files", 1);
    setenv("LD_DEBUG_OUTPUT", prefix.c_str(), 1);
  };
  status = runProgramWith(dir.path(), conditions).status;
  std::string account;
  for (const std::string& name : dir.names()) {
    if (name.starts_with("loader.")) {
      account += dir.read(name);
      std::filesystem::remove(dir / name);
    }
  }
  return account;
}

TEST(PictureLibraryRunTest, WithPngTheLibraryIsLoadedByItsPathBeforeTheCallerLogIsRead) {
  ScratchDir dir;
  int status = -1;
  const std::string account = loaderAccount(dir, {"--png", "pics"}, status);
  EXPECT_EQ(status, 53) << "the caller log is missing";
  ASSERT_NE(account, "") << "the loader gave no account";
  std::smatch found;
  ASSERT_TRUE(std::regex_search(account, found,
                                std::regex(R"(file=(\S+/libansilove\.so\.1) \[0\];  dynamically loaded by )")))
      << account;
  EXPECT_TRUE(found[1].str().starts_with("/")) << found[1];
  EXPECT_EQ(account.find("find library=libansilove"), std::string::npos) << "looked up by name:\n" << account;

  const std::string without = loaderAccount(dir, {}, status);
  EXPECT_EQ(status, 53);
  ASSERT_NE(without, "");
  EXPECT_EQ(without.find("libansilove"), std::string::npos) << without;
}

// In a mount namespace of its own, the file at `library` is replaced for
// this process and its children alone by `standIn`, bound over it; the
// rest of the system still sees the real library. False where the process
// may not have a namespace or a mount of its own (not root, or a container
// that forbids it).
bool replaceForThisProcess(const std::string& library, const std::string& standIn) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(library, error);
  return !error && unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount(standIn.c_str(), real.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

bool canReplaceTheLibrary(const std::string& standIn) {
  const pid_t pid = fork();
  if (pid == 0) _exit(replaceForThisProcess(std::string(pictureLibraryPath()), standIn) ? 0 : 1);
  int wstatus = 0;
  return pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
}

// With --png, a picture library at the build's path that cannot be loaded
// ends the run as soon as CALLOSCN.CFG is read: the failure report of run
// error 75, a line that names the library and gives the loader's reason,
// and every file of the board as it was, the reports of the night before
// among them. The run sees a broken file at the library's path; the
// machine's own library stays as it is.
TEST(PictureLibraryRunTest, ABrokenLibraryEndsTheRunBeforeAnythingIsReplaced) {
  ScratchDir stand;
  stand.write("empty.so", "");
  stand.write("text.so", std::string(4096, 'x'));
  if (!canReplaceTheLibrary(stand / "empty.so")) {
    GTEST_SKIP() << "no mount namespace of its own here (needs root), so the library cannot be replaced for a run";
  }
  const std::string library(pictureLibraryPath());
  const struct {
    const char* what;
    const char* standIn;
    const char* reason;
  } cases[] = {
      {"an empty file", "empty.so", "file too short"},
      {"a file that is no library", "text.so", "invalid ELF header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("CALLOSCN.CFG", Config{}.text());
    dir.write("CALLERS.LOG", kLog);
    dir.write("CALLOSCN.LOG", "last night's statistics\r\n");
    dir.write("PLAIN.BBS", "last night's plain bulletin\r\n");
    dir.write("COLOUR.BBS", "last night's colour bulletin\r\n");
    std::filesystem::create_directory(dir / "pics");
    dir.write("pics/PLAIN.png", "last night's picture\n");
    const std::map<std::string, std::string> before = testing::boardFiles(dir);
    RunConditions conditions;
    conditions.args = {"--png", "pics"};
    conditions.hangGuardSeconds = 60;
    const std::string standIn = stand / c.standIn;
    conditions.beforeStart = [library, standIn] {
      if (!replaceForThisProcess(library, standIn)) _exit(126);
    };
    const ProgramRun run = runProgramWith(dir.path(), conditions);
    EXPECT_EQ(run.status, 75) << run.output;
    EXPECT_EQ(run.errors, "calloscn: picture library " + library + ": " + c.reason +
                              " (run error 75); no report was replaced\n");
    EXPECT_TRUE(testing::showsLine(run, "Path/File access error in line No line number in module CALLOSCN at address "
                                        "0005:0018"))
        << run.output;
    EXPECT_EQ(run.output.find("Calloscan Statistic Generator"), std::string::npos) << "no title screen";
    std::map<std::string, std::string> after = testing::boardFiles(dir);
    after.erase("CALLOSCN.LCK");
    EXPECT_EQ(after, before);
  }
}

// The build's library cannot be taken away from a run without a mount
// namespace, so the line is also made here from what the run keeps when
// loadPictureLibrary gives a reason.
TEST(PictureLibraryRunTest, ALibraryThatCannotBeLoadedIsNamedWithTheLoadersReason) {
  Settings settings;
  RunProgress progress;
  progress.settings = &settings;
  progress.extraOption = "--png";
  progress.extraPath = "pics";
  progress.step = RunStep::checkingOutputs;
  progress.pictureLibraryFault = "cannot open shared object file: No such file or directory";
  const RunError error(75, picture_site::load);
  const RunEnding ending{RunEnding::Screen::failureReport, 75, error};
  EXPECT_EQ(failureNote(progress, ending, glyphsFor("UTF-8")),
            "calloscn: picture library " + std::string(pictureLibraryPath()) +
                ": cannot open shared object file: No such file or directory (run error 75); no report was replaced\n");
}

}  // namespace
}  // namespace calloscn
