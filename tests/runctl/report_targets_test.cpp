// Which files a run may replace with its reports, run through the whole
// program: never a file that a link planted by another user points at.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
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
using testing::showsFailureReport;

const std::string kLog = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400") +
                         logLine("SMITH, MARY", "09", "01-01-95", " 2", "  9600");

// ---------------------------------------------------------------------------
// A link in a sticky directory that anyone may write to, as /tmp is. The
// runs are root's, as root is the user such a link is laid for.

struct LinkCase {
  const char* what;
  mode_t directoryMode;
  uid_t directoryOwner;
  uid_t linkOwner;
  bool followed;
};

TEST(ReportTargetsTest, ALinkInAStickySharedDirectoryIsFollowedOnlyWhenItsOwnerMayBeTrusted) {
  if (geteuid() != 0) GTEST_SKIP() << "giving the link to another user needs root";
  const uid_t root = 0;
  const uid_t other = testing::kUnprivilegedId;
  const uid_t third = testing::kUnprivilegedId - 1;
  const std::vector<LinkCase> cases = {
      {"another user's link in root's sticky directory", 01777, root, other, false},
      {"a third user's link in another user's sticky directory", 01777, other, third, false},
      {"the running user's own link", 01777, other, root, true},
      {"the directory owner's link", 01777, other, other, true},
      {"another user's link in a shared directory without the sticky bit", 0777, root, other, true},
      {"another user's link in a sticky directory only its group may write to", 01775, root, other, true},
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
    if (c.followed) {
      EXPECT_EQ(run.status, 0) << c.what << "\n" << run.output;
      EXPECT_NE(dir.read("precious").find("Bars indicate number of calls at hour"), std::string::npos) << c.what;
    } else {
      EXPECT_EQ(run.status, 75) << c.what << "\n" << run.output;
      EXPECT_TRUE(showsFailureReport(run, 75, Site::writerOpen)) << c.what << "\n" << run.output;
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
