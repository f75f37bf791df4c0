#include "system/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <string>

#include "system/paths.h"
#include "system/run_error.h"
#include "system/sysio.h"

namespace calloscn {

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
