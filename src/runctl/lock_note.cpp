#include "runctl/lock_note.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

// The lines, one for each cause (the owner's cut short here):
//   calloscn: CALLOSCN.LCK: held by process 4711 for 300 s; nothing was written
//   calloscn: CALLOSCN.LCK: held by process 4711; nothing was written             (--wait 0)
//   calloscn: CALLOSCN.LCK: a symbolic link, not a regular file; nothing was written
//   calloscn: CALLOSCN.LCK: owned by user 65534, neither the run's user (0) nor the directory's owner (0); ...
//   calloscn: CALLOSCN.LCK: mode 0644 lets other users open it; nothing was written
//   calloscn: CALLOSCN.LCK: input/output error; nothing was written
// Nothing of the board has been read when the lock is refused, so the line
// holds no text from its files.

namespace calloscn {
namespace {

std::string fileKind(mode_t fileType) {
  switch (fileType) {
    case S_IFLNK: return "a symbolic link";
    case S_IFDIR: return "a directory";
    case S_IFIFO: return "a named pipe";
    case S_IFCHR:
    case S_IFBLK: return "a device";
    case S_IFSOCK: return "a socket";
    default: return "a file";
  }
}

// The system's reason in the same words in every locale, in lower case.
std::string systemReason(int error) {
  const char* const described = strerrordesc_np(error);
  std::string reason = described != nullptr ? described : "error " + std::to_string(error);
  if (!reason.empty() && reason.front() >= 'A' && reason.front() <= 'Z') reason.front() += 'a' - 'A';
  return reason;
}

std::string cause(const LockRefusal& refusal) {
  switch (refusal.cause) {
    case LockRefusal::Cause::held: {
      std::string words = refusal.holder > 0 ? "held by process " + std::to_string(refusal.holder)
                                             : std::string("held by another process");
      if (refusal.waitedSeconds > 0) words += " for " + std::to_string(refusal.waitedSeconds) + " s";
      return words;
    }
    case LockRefusal::Cause::notRegular: return fileKind(refusal.fileType) + ", not a regular file";
    case LockRefusal::Cause::foreignOwner:
      return "owned by user " + std::to_string(refusal.owner) + ", neither the run's user (" +
             std::to_string(refusal.runUser) + ") nor the directory's owner (" +
             std::to_string(refusal.directoryOwner) + ")";
    case LockRefusal::Cause::openToOthers: {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(refusal.mode));
      return "mode " + std::string(mode) + " lets other users open it";
    }
    case LockRefusal::Cause::systemError: break;
  }
  return systemReason(refusal.systemError);
}

}  // namespace

std::string lockNote(const LockRefusal& refusal) {
  return "calloscn: " + std::string(kLockFileName) + ": " + cause(refusal) + "; nothing was written\n";
}

}  // namespace calloscn
