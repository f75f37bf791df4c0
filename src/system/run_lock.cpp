#include "system/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <string>

#include "system/paths.h"
#include "system/run_error.h"
#include "system/sysio.h"

namespace calloscn {

// Two runs in one board directory would each replace the statistics log and
// both bulletins, and the board could be left with one run's statistics log
// beside the other run's bulletins.
//
// The lock is flock(2)'s. It belongs to the lock's own open file, so the
// configuration reader opening and closing the same file does not release
// it, as that close would release a POSIX record lock (F_SETLK); and it is
// taken on a file opened for reading only, so a configuration file that the
// run may read but not write is locked as well.
//
// Where the lock cannot be had (no such file, no regular file, a file
// system that has no locks), the run goes on without it, and whoever reads
// the file then reports what is wrong with it. A named pipe is opened
// without waiting for a writer (O_NONBLOCK) and then left as no regular
// file, as is a directory. beforeWaiting runs only when the lock is found
// taken.
RunLock::RunLock(std::string_view configuredPath, const std::function<void()>& beforeWaiting) {
  const SysCalls& sys = sysCalls();
  std::string hostName;
  try {
    hostName = hostPath(configuredPath);
  } catch (const RunError&) {
    return;
  }
  int fd;
  do {
    fd = sys.open(hostName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return;
  struct stat st;
  if (sys.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    sys.close(fd);
    return;
  }
  int rc = sys.flock(fd, LOCK_EX | LOCK_NB);
  if (rc != 0 && errno == EWOULDBLOCK) {
    if (beforeWaiting) beforeWaiting();
    do {
      rc = sys.flock(fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
  }
  if (rc != 0) {
    sys.close(fd);
    return;
  }
  fd_ = fd;
}

RunLock::~RunLock() {
  if (fd_ >= 0) sysCalls().close(fd_);
}

}  // namespace calloscn
