// The line for a run without the board's lock, for each cause, including
// those that no test can bring about through the program (a holder that
// the system does not name, a device or a socket as the lock file).

#include "runctl/lock_note.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace calloscn {
namespace {

// Builds the refusal for a lock that another process keeps, as lockNote gets it. Holder 0 means
// that the system named no process, so held(0, 2) reads "held by another process for 2 s"; waited
// 0 drops the time, so held(4711, 0) ends at the process number.
LockRefusal held(pid_t holder, int waited) {
  LockRefusal refusal(LockRefusal::Cause::held, lock_site::held);
  refusal.holder = holder;
  refusal.waitedSeconds = waited;
  return refusal;
}

// Takes the bare file type bits, such as S_IFDIR, with no permission bits added.
LockRefusal ofType(mode_t type) {
  LockRefusal refusal(LockRefusal::Cause::notRegular, lock_site::refused);
  refusal.fileType = type;
  return refusal;
}

// The three users differ in the case below (1001, 0, 1000), so a line that mixed them up would not
// match.
LockRefusal ownedBy(uid_t owner, uid_t runUser, uid_t directoryOwner) {
  LockRefusal refusal(LockRefusal::Cause::foreignOwner, lock_site::refused);
  refusal.owner = owner;
  refusal.runUser = runUser;
  refusal.directoryOwner = directoryOwner;
  return refusal;
}

// The mode is given in octal and comes out as four octal digits: 0644 keeps its leading zero, and
// 02660 shows the set-group-ID digit as 2660.
LockRefusal withMode(mode_t mode) {
  LockRefusal refusal(LockRefusal::Cause::openToOthers, lock_site::refused);
  refusal.mode = mode;
  return refusal;
}

TEST(LockNoteTest, EachCauseInWords) {
  // Each line is compared whole, prefix and newline included. Character and block devices share
  // one wording, and system errors start in lower case after the colon.
  struct {
    LockRefusal refusal;
    std::string line;
  } const cases[] = {
      {held(4711, 300), "calloscn: CALLOSCN.LCK: held by process 4711 for 300 s; nothing was written\n"},
      {held(4711, 0), "calloscn: CALLOSCN.LCK: held by process 4711; nothing was written\n"},
      {held(0, 2), "calloscn: CALLOSCN.LCK: held by another process for 2 s; nothing was written\n"},
      {ofType(S_IFLNK), "calloscn: CALLOSCN.LCK: a symbolic link, not a regular file; nothing was written\n"},
      {ofType(S_IFDIR), "calloscn: CALLOSCN.LCK: a directory, not a regular file; nothing was written\n"},
      {ofType(S_IFIFO), "calloscn: CALLOSCN.LCK: a named pipe, not a regular file; nothing was written\n"},
      {ofType(S_IFCHR), "calloscn: CALLOSCN.LCK: a device, not a regular file; nothing was written\n"},
      {ofType(S_IFBLK), "calloscn: CALLOSCN.LCK: a device, not a regular file; nothing was written\n"},
      {ofType(S_IFSOCK), "calloscn: CALLOSCN.LCK: a socket, not a regular file; nothing was written\n"},
      {ownedBy(1001, 0, 1000),
       "calloscn: CALLOSCN.LCK: owned by user 1001, neither the run's user (0) nor the directory's owner (1000); "
       "nothing was written\n"},
      {withMode(0644), "calloscn: CALLOSCN.LCK: mode 0644 lets other users open it; nothing was written\n"},
      {withMode(02660), "calloscn: CALLOSCN.LCK: mode 2660 lets other users open it; nothing was written\n"},
      {LockRefusal(LockRefusal::Cause::systemError, lock_site::refused, EACCES),
       "calloscn: CALLOSCN.LCK: permission denied; nothing was written\n"},
      {LockRefusal(LockRefusal::Cause::systemError, lock_site::refused, EIO),
       "calloscn: CALLOSCN.LCK: input/output error; nothing was written\n"},
  };
  // EXPECT_EQ goes on after a mismatch, so one run shows each cause whose words changed.
  for (const auto& c : cases) EXPECT_EQ(lockNote(c.refusal), c.line);
}

// Every refusal is run error 75, the wait's at its own site.
TEST(LockNoteTest, RefusalsAreRunError75) {
  EXPECT_EQ(held(1, 1).number, 75);
  // The site tells a lock that stayed held (0018) from one refused outright (0010), as the number
  // 75 is the same for both.
  EXPECT_EQ(siteText(held(1, 1).site), "0006:0018");
  EXPECT_EQ(ofType(S_IFDIR).number, 75);
  EXPECT_EQ(siteText(ofType(S_IFDIR).site), "0006:0010");
}

}  // namespace
}  // namespace calloscn
