#include "system/file_system_identity.h"

#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

// setfsuid and setfsgid change the calling thread alone: they are the
// kernel's calls, which the C library passes on as they are. Its setgroups
// changes every thread of the process, so the supplementary groups are set
// by the kernel's call too. Each is set in turn and read back: setfsuid
// and setfsgid answer with the identity before the call, and an identity
// no one can have (-1) changes nothing, so such a call reads the current
// one. The user comes last, since with root's own file-system user gone
// the thread could no longer change the others; it is given back first.

namespace calloscn {
namespace {

uid_t currentFsUid() { return static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))); }
gid_t currentFsGid() { return static_cast<gid_t>(setfsgid(static_cast<gid_t>(-1))); }

bool setThreadGroups(const std::vector<gid_t>& groups) {
  return syscall(SYS_setgroups, groups.size(), groups.empty() ? nullptr : groups.data()) == 0;
}

}  // namespace

FileSystemIdentity::FileSystemIdentity(uid_t uid, gid_t gid, const std::vector<gid_t>& groups)
    : savedUid_(currentFsUid()), savedGid_(currentFsGid()) {
  const int count = getgroups(0, nullptr);
  if (count < 0) return;
  savedGroups_.resize(static_cast<size_t>(count));
  if (count > 0 && getgroups(count, savedGroups_.data()) != count) return;
  if (!setThreadGroups(groups)) return;
  setfsgid(gid);
  if (currentFsGid() == gid) {
    setfsuid(uid);
    held_ = currentFsUid() == uid;
  }
  if (!held_) restore();
}

FileSystemIdentity::~FileSystemIdentity() {
  if (held_) restore();
}

void FileSystemIdentity::restore() noexcept {
  const int savedErrno = errno;
  setfsuid(savedUid_);
  setfsgid(savedGid_);
  setThreadGroups(savedGroups_);
  errno = savedErrno;
}

}  // namespace calloscn
