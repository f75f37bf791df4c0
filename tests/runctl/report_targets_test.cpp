// Which files a run may replace with its reports, run through the whole
// program: never the caller log or CALLOSCN.CFG, under any name, and never
// a file that a link planted by another user points at, nor one that
// another user could aim a run as root at.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/board.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::runProgram;
using testing::ScratchDir;
using testing::showsLine;

const std::string kLog = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400") +
                         logLine("SMITH, MARY", "09", "01-01-95", " 2", "  9600");

// Every file of the board with its bytes.
std::map<std::string, std::string> snapshot(const ScratchDir& dir) { return testing::boardFiles(dir); }

// The names whose bytes differ between two snapshots, or that only one has.
std::vector<std::string> changedFiles(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after) {
  std::vector<std::string> changed;
  for (const auto& [name, bytes] : after) {
    const auto old = before.find(name);
    if (old == before.end() || old->second != bytes) changed.push_back(name);
  }
  for (const auto& [name, bytes] : before) {
    if (!after.contains(name)) changed.push_back(name);
  }
  return changed;
}

// ---------------------------------------------------------------------------
// A report path that names an input of the run.

struct InputCase {
  const char* what;
  std::function<void(Config&, const ScratchDir&)> arrange;
};

TEST(ReportTargetsTest, AReportOverTheCallerLogOrTheConfigurationEndsTheRunBeforeAnyIsWritten) {
  const std::vector<InputCase> cases = {
      {"plain bulletin CALLERS.LOG", [](Config& c, const ScratchDir&) { c.plainBulletinPath = "CALLERS.LOG"; }},
      {"plain bulletin callers.log", [](Config& c, const ScratchDir&) { c.plainBulletinPath = "callers.log"; }},
      {"colour bulletin an absolute DOS path of the caller log",
       [](Config& c, const ScratchDir& d) { c.colourBulletinPath = "C:" + d.path() + "\\CALLERS.LOG"; }},
      {"plain bulletin through a link to the caller log",
       [](Config& c, const ScratchDir& d) {
         std::filesystem::create_symlink("CALLERS.LOG", d / "LOG.LNK");
         c.plainBulletinPath = "LOG.LNK";
       }},
      {"colour bulletin a hard link of the caller log",
       [](Config& c, const ScratchDir& d) {
         std::filesystem::create_hard_link(d / "CALLERS.LOG", d / "HARD.BBS");
         c.colourBulletinPath = "HARD.BBS";
       }},
      {"plain bulletin CALLOSCN.CFG", [](Config& c, const ScratchDir&) { c.plainBulletinPath = "CALLOSCN.CFG"; }},
      {"colour bulletin calloscn.cfg", [](Config& c, const ScratchDir&) { c.colourBulletinPath = "calloscn.cfg"; }},
      {"colour bulletin the caller log, plain bulletin in a missing directory",
       [](Config& c, const ScratchDir&) {
         c.plainBulletinPath = "NODIR\\PLAIN.BBS";
         c.colourBulletinPath = "CALLERS.LOG";
       }},
      {"caller log CALLOSCN.LOG, which the statistics log would replace",
       [](Config& c, const ScratchDir& d) {
         std::filesystem::rename(d / "CALLERS.LOG", d / "CALLOSCN.LOG");
         c.callerLogPath = "CALLOSCN.LOG";
       }},
      {"caller log calloscn.log", [](Config& c, const ScratchDir& d) {
         std::filesystem::remove(d / "CALLOSCN.LOG");
         std::filesystem::rename(d / "CALLERS.LOG", d / "calloscn.log");
         c.callerLogPath = "calloscn.log";
       }},
  };
  for (const InputCase& c : cases) {
    ScratchDir dir;
    dir.write("CALLERS.LOG", kLog);
    dir.write("CALLOSCN.LOG", "the statistics of the last run\r\n");
    Config config;
    c.arrange(config, dir);
    dir.write("CALLOSCN.CFG", config.text());
    const auto before = snapshot(dir);
    const ProgramRun run = runProgram(dir.path());
    EXPECT_EQ(run.status, 55) << c.what << "\n" << run.output;
    EXPECT_TRUE(showsLine(run, "File already open in line No line number in module CALLOSCN at address 0003:0010")) << c.what << "\n" << run.output;
    EXPECT_EQ(changedFiles(before, snapshot(dir)), std::vector<std::string>{"CALLOSCN.LCK"})
        << c.what << ": nothing is written but the board's lock file";
  }
}

TEST(ReportTargetsTest, BulletinsMayShareAFileAndReplaceTheStatisticsLog) {
  struct {
    const char* what;
    const char* plain;
    const char* colour;
    const char* colourBulletinIn;
  } const cases[] = {
      {"both bulletins one file", "BOTH.BBS", "both.bbs", "BOTH.BBS"},
      {"plain bulletin CALLOSCN.LOG", "CALLOSCN.LOG", "COLOUR.BBS", "COLOUR.BBS"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("CALLERS.LOG", kLog);
    dir.write("BOTH.BBS", "old bulletin\r\n");
    Config config;
    config.plainBulletinPath = c.plain;
    config.colourBulletinPath = c.colour;
    dir.write("CALLOSCN.CFG", config.text());
    const ProgramRun run = runProgram(dir.path());
    EXPECT_EQ(run.status, 0) << c.what << "\n" << run.output;
    EXPECT_NE(dir.read(c.colourBulletinIn).find("\x1b["), std::string::npos) << c.what << ": the colour bulletin";
    EXPECT_EQ(dir.read("CALLERS.LOG"), kLog) << c.what;
  }
}

// ---------------------------------------------------------------------------
// A link in a directory that others may write to, as /tmp is. The runs are
// root's, as root is the user such a link is laid for; the link points at
// root's private file. A link that another user may have planted in a
// sticky directory is not followed; one followed in a directory that
// another user controls is written through as that user, whom the kernel
// then refuses root's file; a directory anyone may write without the
// sticky bit is not written in at all.

struct LinkCase {
  const char* what;
  mode_t directoryMode;
  uid_t directoryOwner;
  uid_t linkOwner;
  std::string errors;  // empty: the link is followed and root's file replaced; "{board}" the board's path
};

TEST(ReportTargetsTest, ALinkInAStickySharedDirectoryIsFollowedOnlyWhenItsOwnerMayBeTrusted) {
  if (geteuid() != 0) GTEST_SKIP() << "giving the link to another user needs root";
  const uid_t root = 0;
  const uid_t other = testing::kUnprivilegedId;
  const uid_t third = testing::kUnprivilegedId - 1;
  const std::string kept = "; CALLOSCN.LOG was replaced, both bulletins kept\n";
  const std::string writtenAsOther =
      "calloscn: shared\\PLAIN.BBS (item 4): written as nobody (uid 65534), who controls its path: permission "
      "denied (run error 75)" + kept;
  const std::vector<LinkCase> cases = {
      {"another user's link in root's sticky directory", 01777, root, other,
       "calloscn: shared\\PLAIN.BBS (item 4): {board}/shared/PLAIN.BBS is a link of nobody (uid 65534) in a sticky "
       "directory anyone may write; it is not followed (run error 75)" + kept},
      {"a third user's link in another user's sticky directory", 01777, other, third,
       "calloscn: shared\\PLAIN.BBS (item 4): {board}/shared/PLAIN.BBS is a link of uid 65533 in a sticky "
       "directory anyone may write; it is not followed (run error 75)" + kept},
      {"root's own link in root's sticky directory", 01777, root, root, ""},
      {"the running user's own link in another user's sticky directory", 01777, other, root, writtenAsOther},
      {"the directory owner's link", 01777, other, other, writtenAsOther},
      {"another user's link in a shared directory without the sticky bit", 0777, root, other,
       "calloscn: shared\\PLAIN.BBS (item 4): not written, as anyone may write {board}/shared on its path (run "
       "error 75)" + kept},
      {"another user's link in a sticky directory only its group may write to", 01775, root, other, writtenAsOther},
  };
  const std::string kPrecious = "root's own file\r\n";
  for (const LinkCase& c : cases) {
    ScratchDir dir;
    dir.write("CALLERS.LOG", kLog);
    Config config;
    config.plainBulletinPath = "shared\\PLAIN.BBS";
    dir.write("CALLOSCN.CFG", config.text());
    dir.write("precious", kPrecious);
    ASSERT_EQ(chmod((dir / "precious").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir / "shared").c_str(), 0700), 0);
    ASSERT_EQ(chown((dir / "shared").c_str(), c.directoryOwner, c.directoryOwner), 0);
    ASSERT_EQ(chmod((dir / "shared").c_str(), c.directoryMode), 0);
    std::filesystem::create_symlink(dir / "precious", dir / "shared/PLAIN.BBS");
    if (lchown((dir / "shared/PLAIN.BBS").c_str(), c.linkOwner, c.linkOwner) != 0)
      GTEST_SKIP() << "the link cannot be given to another user here";

    const ProgramRun run = runProgram(dir.path());
    struct stat link {};
    ASSERT_EQ(lstat((dir / "shared/PLAIN.BBS").c_str(), &link), 0) << c.what;
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << c.what;
    EXPECT_EQ(link.st_uid, c.linkOwner) << c.what;
    EXPECT_EQ(std::filesystem::read_symlink(dir / "shared/PLAIN.BBS"), dir / "precious") << c.what;
    EXPECT_EQ(testing::temporaryFiles(dir), std::vector<std::string>{}) << c.what;
    if (c.errors.empty()) {
      EXPECT_EQ(run.status, 0) << c.what << "\n" << run.output;
      EXPECT_EQ(run.errors, "") << c.what;
      EXPECT_NE(dir.read("precious").find("Bars indicate number of calls at hour"), std::string::npos) << c.what;
    } else {
      std::string errors = c.errors;
      if (const size_t at = errors.find("{board}"); at != std::string::npos) errors.replace(at, 7, dir.path());
      EXPECT_EQ(run.status, 75) << c.what << "\n" << run.output;
      EXPECT_EQ(run.errors, errors) << c.what;
      EXPECT_TRUE(showsLine(run, "Path/File access error in line No line number in module CALLOSCN at address 0003:0010")) << c.what << "\n" << run.output;
      EXPECT_EQ(dir.read("precious"), kPrecious) << c.what;
      struct stat target {};
      ASSERT_EQ(stat((dir / "precious").c_str(), &target), 0);
      EXPECT_EQ(target.st_mode & 07777, 0600u) << c.what;
      EXPECT_TRUE(dir.exists("CALLOSCN.LOG")) << c.what << ": the report before it is written";
      EXPECT_FALSE(dir.exists("COLOUR.BBS")) << c.what;
    }
  }
}

}  // namespace
}  // namespace calloscn
