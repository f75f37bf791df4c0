// The calling thread's file-system identity, taken for a scope: files are
// then made and refused as that user's, on that thread alone, and the
// identity is root's again after it.

#include "system/file_system_identity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_files.h"

namespace calloscn {
namespace {

using testing::TempDir;

constexpr uid_t kNobody = 65534;
constexpr gid_t kGroup = 65533;

// Creates a file and answers its owner, or the errno of the failure as a
// negative number.
long long createdOwner(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return -errno;
  struct stat st {};
  fstat(fd, &st);
  close(fd);
  return static_cast<long long>(st.st_uid) * 100000 + st.st_gid;
}

std::vector<gid_t> groups() {
  std::vector<gid_t> list(static_cast<size_t>(getgroups(0, nullptr)));
  if (!list.empty()) getgroups(static_cast<int>(list.size()), list.data());
  return list;
}

TEST(FileSystemIdentityTest, FilesAreTheUsersWhileItIsHeld) {
  if (geteuid() != 0) GTEST_SKIP() << "changing the file-system user needs root";
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(mkdir((dir / "rootonly").c_str(), 0700), 0);
  const std::vector<gid_t> before = groups();
  {
    const FileSystemIdentity as(kNobody, kGroup, {});
    ASSERT_TRUE(as.held());
    EXPECT_EQ(createdOwner(dir / "theirs"), static_cast<long long>(kNobody) * 100000 + kGroup);
    EXPECT_EQ(createdOwner(dir / "rootonly/theirs"), -EACCES);
    EXPECT_EQ(groups(), std::vector<gid_t>{});
  }
  EXPECT_EQ(createdOwner(dir / "rootonly/roots"), 0);
  EXPECT_EQ(groups(), before);
}

// Another thread goes on as root meanwhile: a scan's threads, or a signal
// cleanup, are never made another user's.
TEST(FileSystemIdentityTest, OtherThreadsKeepTheirs) {
  if (geteuid() != 0) GTEST_SKIP() << "changing the file-system user needs root";
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  std::mutex lock;
  std::condition_variable changed;
  bool held = false;
  bool looked = false;
  long long otherThreads = -1;
  std::thread other([&] {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return held; });
    otherThreads = createdOwner(dir / "other-thread");
    looked = true;
    changed.notify_all();
  });
  {
    const FileSystemIdentity as(kNobody, kGroup, {});
    EXPECT_TRUE(as.held());
    std::unique_lock<std::mutex> hold(lock);
    held = true;
    changed.notify_all();
    changed.wait(hold, [&] { return looked; });
    EXPECT_EQ(createdOwner(dir / "this-thread"), static_cast<long long>(kNobody) * 100000 + kGroup);
  }
  other.join();
  EXPECT_EQ(otherThreads, 0);
}

}  // namespace
}  // namespace calloscn
