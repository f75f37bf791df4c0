// The file a report's path really is, with every link on it followed, the
// links in any part that another user may have planted refused, and, for a
// run as root, who besides root controls where the path leads.

#include "system/report_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_files.h"
#include "system/run_error.h"

namespace calloscn {
namespace {

using testing::TempDir;
using testing::writeFile;
using Kind = PathController::Kind;

constexpr uid_t kNobody = 65534;
constexpr uid_t kOther = 65533;

void make(const std::string& path, mode_t mode, uid_t uid, gid_t gid) {
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
  ASSERT_EQ(chown(path.c_str(), uid, gid), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

void link(const std::string& target, const std::string& path, uid_t owner) {
  std::filesystem::create_symlink(target, path);
  ASSERT_EQ(lchown(path.c_str(), owner, owner), 0) << path;
}

// A controller as the test writes it: kind, id, the path after the
// scratch directory ("" for the scratch directory itself), a link or not.
struct Control {
  Kind kind;
  unsigned id;
  std::string where;
  bool link = false;
  bool operator==(const Control&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Control& c) {
  const char* kinds[] = {"user", "group", "anyone"};
  return out << kinds[static_cast<int>(c.kind)] << " " << c.id << " " << c.where << (c.link ? " (link)" : "");
}

std::vector<Control> controlsOf(const ReportTarget& target, const TempDir& dir) {
  std::vector<Control> controls;
  for (const PathController& c : target.controllers) {
    std::string where = c.where;
    if (where.rfind(dir.path(), 0) == 0) where.erase(0, dir.path().size());
    if (!where.empty() && where.front() == '/') where.erase(0, 1);
    controls.push_back({c.kind, c.id, where, c.link});
  }
  return controls;
}

TEST(ReportPathTest, LinksInDirectoryPartsAreFollowed) {
  TempDir dir;
  std::filesystem::create_directories(dir / "real/deeper");
  writeFile(dir / "real/deeper/file", "x");
  std::filesystem::create_symlink("real", dir / "via");
  std::filesystem::create_directories(dir / "a/b");
  std::filesystem::create_symlink("../../real/deeper", dir / "a/b/up");
  std::filesystem::create_symlink(dir / "via/deeper", dir / "absolute");
  const struct {
    std::string path;
    std::string target;
    bool exists;
  } cases[] = {
      {dir / "via/deeper/file", dir / "real/deeper/file", true},
      {dir / "a/b/up/file", dir / "real/deeper/file", true},
      {dir / "a/b/up/new", dir / "real/deeper/new", false},
      {dir / "absolute/file", dir / "real/deeper/file", true},
      {dir / "a/../via/./deeper/file", dir / "real/deeper/file", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const ReportTarget target = followLinks(c.path);
    EXPECT_EQ(target.path, c.target);
    EXPECT_EQ(target.existing.has_value(), c.exists);
  }
}

// A file or a missing name where the path needs a directory.
TEST(ReportPathTest, APartThatIsNoDirectoryIsPathNotFound) {
  TempDir dir;
  writeFile(dir / "file", "x");
  std::filesystem::create_symlink("file", dir / "to-file");
  for (const std::string& path : {dir / "file/x", dir / "to-file/x", dir / "missing/x"}) {
    SCOPED_TRACE(path);
    try {
      followLinks(path);
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number, 76);
      EXPECT_EQ(e.site, Site::writerOpen);
    }
  }
}

// In a sticky directory anyone may write, a link of anyone but the
// directory's owner and the user following it is refused in every part of
// the path, as the kernel's fs.protected_symlinks would refuse it.
TEST(ReportPathTest, APlantedLinkIsRefusedInAnyPart) {
  if (geteuid() != 0) GTEST_SKIP() << "giving links to other users needs root";
  TempDir dir;
  make(dir / "shared", 01777, 0, 0);
  std::filesystem::create_directory(dir / "elsewhere");
  link(dir / "elsewhere", dir / "shared/dir", kNobody);
  link(dir / "elsewhere/file", dir / "shared/file", kNobody);
  link(dir / "shared/dir", dir / "indirect", 0);
  const struct {
    std::string path;
    std::string planted;
  } cases[] = {
      {dir / "shared/dir", dir / "shared/dir"},
      {dir / "shared/dir/report", dir / "shared/dir"},
      {dir / "shared/file", dir / "shared/file"},
      // Reached through root's own link, the planted one is refused all the same.
      {dir / "indirect/report", dir / "shared/dir"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      followLinks(c.path);
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number, 75);
      EXPECT_EQ(e.site, Site::writerOpen);
      EXPECT_EQ(e.systemError, EACCES);
    }
    const std::optional<PlantedLink> planted = plantedLinkOn(c.path);
    ASSERT_TRUE(planted);
    EXPECT_EQ(planted->path, c.planted);
    EXPECT_EQ(planted->owner, kNobody);
  }
  EXPECT_FALSE(plantedLinkOn(dir / "elsewhere/report"));
}

TEST(ReportPathTest, ARootRunFindsWhoElseControlsThePath) {
  if (geteuid() != 0) GTEST_SKIP() << "other users' directories need root";
  TempDir dir;
  make(dir / "users", 0755, kNobody, kNobody);
  make(dir / "users/root", 0755, 0, 0);
  make(dir / "group", 0775, 0, kOther);
  make(dir / "sticky", 01777, 0, 0);
  make(dir / "stickygroup", 01775, 0, kOther);
  make(dir / "open", 0777, 0, 0);
  make(dir / "rootgroup", 0775, 0, 0);
  make(dir / "rootdir", 0755, 0, 0);
  link(dir / "rootdir", dir / "rootdir-by-other", kOther);
  link(dir / "rootdir", dir / "users/to-rootdir", 0);
  link(dir / "users/root", dir / "into-users", 0);
  const struct {
    std::string path;  // after the scratch directory
    std::vector<Control> controls;
  } cases[] = {
      {"rootdir/report", {}},
      {"users/report", {{Kind::user, kNobody, "users"}}},
      {"users/root/report", {{Kind::user, kNobody, "users"}}},
      {"users/root/../../rootdir/report", {}},
      {"group/report", {{Kind::group, kOther, "group"}}},
      {"sticky/report", {}},
      {"stickygroup/report", {}},
      {"open/report", {{Kind::anyone, 0, "open"}}},
      {"rootgroup/report", {}},
      {"rootdir-by-other/report", {{Kind::user, kOther, "rootdir-by-other", true}}},
      {"users/to-rootdir/report", {{Kind::user, kNobody, "users"}}},
      {"into-users/report", {{Kind::user, kNobody, "users"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(controlsOf(followLinks(dir / c.path), dir), c.controls);
  }
}

// A relative path is looked at from the root directory down, through the
// current directory's own path.
TEST(ReportPathTest, ARelativePathIsLookedAtFromTheRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "other users' directories need root";
  TempDir dir;
  make(dir / "board", 0755, kNobody, kNobody);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir((dir / "board").c_str()) != 0) _exit(2);
    const ReportTarget target = followLinks("PLAIN.BBS");
    const bool right = target.path == dir / "board/PLAIN.BBS" && target.controllers.size() == 1 &&
                       target.controllers[0].kind == Kind::user && target.controllers[0].id == kNobody &&
                       target.controllers[0].where == dir / "board";
    _exit(right ? 0 : 1);
  }
  int wstatus = 0;
  ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
  EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << wstatus;
}

// Controllers matter only to a run as root: another user's run keeps its
// relative path and looks at no one.
TEST(ReportPathTest, AnotherUsersRunLooksAtNoController) {
  TempDir dir;
  const pid_t pid = fork();
  if (pid == 0) {
    if (chmod(dir.path().c_str(), 0777) != 0 || chdir(dir.path().c_str()) != 0) _exit(2);
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(3);
    const ReportTarget target = followLinks("report");
    _exit(target.path == "report" && target.controllers.empty() ? 0 : 1);
  }
  int wstatus = 0;
  ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
  ASSERT_TRUE(WIFEXITED(wstatus));
  if (WEXITSTATUS(wstatus) == 3) GTEST_SKIP() << "cannot become another user here";
  EXPECT_EQ(WEXITSTATUS(wstatus), 0);
}

}  // namespace
}  // namespace calloscn
