#pragma once
// One run per board at a time: a run holds a write lock on the board's lock
// file, CALLOSCN.LCK in the current directory, from before it reads
// CALLOSCN.CFG until it ends, and a second run waits for it a bounded time.
// The file is the program's own, which no other user of the board may open.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string_view>

#include "system/file_identity.h"
#include "system/run_error.h"

namespace calloscn {

inline constexpr std::string_view kLockFileName = "CALLOSCN.LCK";

// The sites of the run lock's run errors.
namespace lock_site {
inline constexpr Site refused{0x0006'0010};  // a lock file that the run does not take
inline constexpr Site held{0x0006'0018};     // the wait ended with the lock still held
}  // namespace lock_site

// Why a run does not have the lock: run error 75 at a lock_site, with what
// the line that explains it needs. RunError::systemError holds the errno
// of a lock file that could not be opened or created.
struct LockRefusal : RunError {
  enum class Cause {
    held,          // another process held it to the end of the wait
    notRegular,    // fileType says what it is instead
    foreignOwner,  // owner is neither runUser nor directoryOwner
    openToOthers,  // mode lets other users open it
    systemError,   // the system refused to open or create it
  };
  Cause cause;
  pid_t holder = 0;       // held: the process holding it; 0 when the system does not say
  int waitedSeconds = 0;  // held: the wait, 0 for none
  mode_t fileType = 0;    // notRegular: S_IFLNK, S_IFDIR, ...
  mode_t mode = 0;        // openToOthers: the permission bits
  uid_t owner = 0;        // foreignOwner: the file's owner
  uid_t runUser = 0;
  uid_t directoryOwner = 0;

  LockRefusal(Cause cause, Site site, int systemError = 0) noexcept
      : RunError(kPathFileAccessError, site, systemError), cause(cause) {}
};

class RunLock {
 public:
  // Takes the lock in a directory that holds the configured board file
  // (CALLOSCN.CFG), waiting up to waitSeconds (0: not at all) while another
  // process holds it and calling beforeWaiting once just before the wait.
  // Throws LockRefusal when the wait ends with the lock still held, or for
  // a lock file it may not trust (the cause says why); where no lock can be
  // had, the run goes on without it.
  RunLock(std::string_view boardFile, int waitSeconds, const std::function<void()>& beforeWaiting);
  ~RunLock();  // releases the lock; the file stays
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // The lock file held, which no report may replace; none without the lock.
  const std::optional<FileIdentity>& file() const { return file_; }

 private:
  int fd_ = -1;  // holds the lock; -1 without it
  std::optional<FileIdentity> file_;
  int registryTicket_ = 0;  // of the file registry, 0 for none
};

}  // namespace calloscn
