#include "system/temporary_files.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "system/signal_cleanup.h"
#include "system/sysio.h"
#include "system/temporary_name.h"

namespace calloscn {
namespace {

// Attempts at a free temporary name before the directory counts as full.
constexpr int kMaxNameAttempts = 1000;

// A signal handler may neither allocate nor lock, so the names are copied
// into a fixed table, and a place counts only once its name is complete.
struct TemporaryName {
  std::atomic<bool> inUse{false};
  char path[PATH_MAX];
};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int kMaxTemporaryFiles = 16;
TemporaryName gTemporaryNames[kMaxTemporaryFiles];
int gTemporaryCount = 0;
std::optional<SignalCleanup> gTemporaryCleanup;  // held while gTemporaryCount > 0

// The signal cleanup: unlink() is safe in a handler.
void removeTemporaryFiles() {
  for (const TemporaryName& name : gTemporaryNames) {
    if (name.inUse.load(std::memory_order_acquire)) ::unlink(name.path);
  }
}

}  // namespace

TemporaryFile createTemporaryFile(const std::string& directory, Site site) {
  int place = -1;
  for (int i = 0; i < kMaxTemporaryFiles && place < 0; ++i) {
    if (!gTemporaryNames[i].inUse.load(std::memory_order_relaxed)) place = i;
  }
  if (place < 0) throw RunError(kTooManyFiles, site);
  if (gTemporaryCount == 0) gTemporaryCleanup.emplace(removeTemporaryFiles);
  ++gTemporaryCount;
  try {
    const SysCalls& sys = sysCalls();
    const pid_t process = getpid();
    // A temporary file is never created without its name in the table.
    const SignalsBlocked held;
    for (int attempt = 0;; ++attempt) {
      std::string path = directory + "/" + temporaryName(process, randomNamePart());
      if (path.size() >= sizeof gTemporaryNames[place].path) throwFileError(ENAMETOOLONG, FileUse::writing, site);
      const int fd = sys.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
      if (fd >= 0) {
        std::memcpy(gTemporaryNames[place].path, path.c_str(), path.size() + 1);
        gTemporaryNames[place].inUse.store(true, std::memory_order_release);
        return {fd, std::move(path), place};
      }
      if (errno != EEXIST && errno != EINTR) throwFileError(errno, FileUse::writing, site);
      if (attempt == kMaxNameAttempts) throw RunError(kTooManyFiles, site);
    }
  } catch (...) {
    if (--gTemporaryCount == 0) gTemporaryCleanup.reset();
    throw;
  }
}

void forgetTemporaryFile(int place) {
  gTemporaryNames[place].inUse.store(false, std::memory_order_release);
  if (--gTemporaryCount == 0) gTemporaryCleanup.reset();
}

}  // namespace calloscn
