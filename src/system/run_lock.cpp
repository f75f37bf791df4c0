#include "system/run_lock.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "system/file_registry.h"
#include "system/paths.h"
#include "system/sysio.h"

namespace calloscn {

// Two runs in one board directory would each replace the statistics log and
// both bulletins, and the board could be left with one run's statistics log
// beside the other run's bulletins.
//
// The lock is a POSIX record lock (F_SETLK) over the whole of CALLOSCN.LCK,
// a file that only the run's user or the directory's owner may open, so no
// other user of the board can hold it, nor hold a read lock that keeps the
// write lock out. A lock on CALLOSCN.CFG could be held by anyone who may
// read the configuration, and would let a second run in at once once the
// configuration is replaced by a rename. A record lock also tells who holds
// it (F_GETLK), for the line of a run that waited in vain. A record lock is
// let go by any close() of the file in the process; nothing else in the
// program opens CALLOSCN.LCK (unless a configuration named it as the caller
// log or a bulletin).
//
// The file is created where it is missing, 0600 and handed to the
// directory's owner, so that the board's own user and root's nightly job
// take the same file; it is never removed or renamed, as a run that removed
// it could let a third run lock a new file beside a second one waiting on
// the old. Where the run may not create it (no write permission in the
// directory, a read-only file system) or the file system has no locks, the
// run goes on without the lock: such a run can write no report in the
// directory itself either. Nor is a lock file made where CALLOSCN.CFG is
// missing: a run started in the wrong directory leaves nothing there.

namespace {

const std::string kLockPath(kLockFileName);

// Tries made when the file is removed or created by another process
// between two looks at it.
constexpr int kAttempts = 3;

// Closes a descriptor unless it is handed on.
struct OwnedDescriptor {
  int fd;
  ~OwnedDescriptor() {
    if (fd >= 0) sysCalls().close(fd);
  }
  int release() {
    const int kept = fd;
    fd = -1;
    return kept;
  }
};

[[noreturn]] void refuseType(mode_t fileType) {
  LockRefusal refusal(LockRefusal::Cause::notRegular, lock_site::refused);
  refusal.fileType = fileType;
  throw refusal;
}

[[noreturn]] void refuseFor(int errnoValue) {
  if (errnoValue == ELOOP) refuseType(S_IFLNK);  // O_NOFOLLOW met a link
  if (errnoValue == EISDIR) refuseType(S_IFDIR);
  throw LockRefusal(LockRefusal::Cause::systemError, lock_site::refused, errnoValue);
}

bool mayNotCreate(int errnoValue) { return errnoValue == EACCES || errnoValue == EPERM || errnoValue == EROFS; }

int openAgain(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = sysCalls().open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The lock file, open for reading and writing; -1 where the run may not
// create it. A link is not followed, and a named pipe or a device is not
// opened at all (and were one put there after the look, O_NONBLOCK and
// O_NOCTTY open it without waiting and without making it the terminal).
int openLockFile(const struct stat& directory) {
  const SysCalls& sys = sysCalls();
  const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  for (int attempt = 1;; ++attempt) {
    struct stat st;
    if (sys.lstat(kLockPath.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) refuseType(st.st_mode & S_IFMT);
      const int fd = openAgain(kLockPath.c_str(), flags | O_NONBLOCK, 0);
      if (fd >= 0) return fd;
      if (errno == EROFS) return -1;
      if (errno != ENOENT || attempt == kAttempts) refuseFor(errno);
      continue;
    }
    if (errno != ENOENT) refuseFor(errno);
    const int fd = openAgain(kLockPath.c_str(), flags | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      // The mode whatever the umask, the owner as the directory's where
      // the run may give it away (root may; another user keeps it).
      sys.fchmod(fd, 0600);
      if (directory.st_uid != geteuid() || directory.st_gid != getegid()) {
        sys.fchown(fd, directory.st_uid, directory.st_gid);
      }
      return fd;
    }
    if (mayNotCreate(errno)) return -1;
    if (errno != EEXIST || attempt == kAttempts) refuseFor(errno);
  }
}

// Refuses a lock file that another user could hold: one that is no regular
// file, that belongs to neither the run's user nor the directory's owner,
// or that users besides its owner may read or write (group and others, and
// a named user of an access list, which shows in the group bits).
void checkLockFile(int fd, const struct stat& directory) {
  struct stat st;
  if (sysCalls().fstat(fd, &st) != 0) refuseFor(errno);
  if (!S_ISREG(st.st_mode)) refuseType(st.st_mode & S_IFMT);
  if (st.st_uid != geteuid() && st.st_uid != directory.st_uid) {
    LockRefusal refusal(LockRefusal::Cause::foreignOwner, lock_site::refused);
    refusal.owner = st.st_uid;
    refusal.runUser = geteuid();
    refusal.directoryOwner = directory.st_uid;
    throw refusal;
  }
  if ((st.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0) {
    LockRefusal refusal(LockRefusal::Cause::openToOthers, lock_site::refused);
    refusal.mode = st.st_mode & 07777;
    throw refusal;
  }
}

struct flock wholeFileForWriting() {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however long
  return lock;
}

enum class Outcome { locked, held, noLocks };

Outcome tryLock(int fd) {
  struct flock lock = wholeFileForWriting();
  int rc;
  do {
    rc = sysCalls().fcntl(fd, F_SETLK, &lock);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return Outcome::locked;
  return errno == EACCES || errno == EAGAIN ? Outcome::held : Outcome::noLocks;
}

// The wait is F_SETLKW, which a signal cuts short: a timer of its own sends
// one when the time is up and every 10 ms after, as the first may come just
// before the call begins. The signal is a real-time one, so that an alarm()
// of whoever started the run stays as it was.
volatile sig_atomic_t gWaitOver = 0;

void endWait(int) { gWaitOver = 1; }

class WaitTimer {
 public:
  explicit WaitTimer(int seconds) : signal_(SIGRTMIN) {
    gWaitOver = 0;
    struct sigaction action {};
    action.sa_handler = endWait;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the wait must end
    sigaction(signal_, &action, &savedAction_);
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, signal_);
    pthread_sigmask(SIG_UNBLOCK, &mask, &savedMask_);
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = signal_;
    armed_ = timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
    if (armed_) {
      itimerspec when{};
      when.it_value.tv_sec = seconds;
      when.it_interval.tv_nsec = 10'000'000;
      armed_ = timer_settime(timer_, 0, &when, nullptr) == 0;
      if (!armed_) timer_delete(timer_);
    }
  }
  ~WaitTimer() {
    if (armed_) timer_delete(timer_);
    pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
    sigaction(signal_, &savedAction_, nullptr);
  }
  WaitTimer(const WaitTimer&) = delete;
  WaitTimer& operator=(const WaitTimer&) = delete;

  bool armed() const { return armed_; }

 private:
  int signal_;
  struct sigaction savedAction_ {};
  sigset_t savedMask_{};
  timer_t timer_{};
  bool armed_ = false;
};

// Waits until the lock is had or the time is up. Without a timer (the
// system has none to spare) it looks again every 50 ms instead.
Outcome waitForLock(int fd, int seconds) {
  const WaitTimer timer(seconds);
  if (timer.armed()) {
    while (gWaitOver == 0) {
      struct flock lock = wholeFileForWriting();
      if (sysCalls().fcntl(fd, F_SETLKW, &lock) == 0) return Outcome::locked;
      if (errno != EINTR) return Outcome::noLocks;
    }
    return Outcome::held;
  }
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const time_t end = now.tv_sec + seconds;
  for (;;) {
    const Outcome outcome = tryLock(fd);
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (outcome != Outcome::held || now.tv_sec >= end) return outcome;
    const timespec pause{0, 50'000'000};
    nanosleep(&pause, nullptr);
  }
}

// Once the wait is over: the lock after all, where it was let go just
// then, or the refusal that names the process holding it now.
Outcome lastLook(int fd, int waitedSeconds) {
  for (int attempt = 1;; ++attempt) {
    const Outcome outcome = tryLock(fd);
    if (outcome != Outcome::held) return outcome;
    struct flock lock = wholeFileForWriting();
    const bool told = sysCalls().fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    if (!told && attempt < kAttempts) continue;
    LockRefusal refusal(LockRefusal::Cause::held, lock_site::held);
    // A lock of an open file description (F_OFD_SETLK), or one held in
    // another PID namespace, has no process id here.
    refusal.holder = told && lock.l_pid > 0 ? lock.l_pid : 0;
    refusal.waitedSeconds = waitedSeconds;
    throw refusal;
  }
}

}  // namespace

// The lock file is created where it is missing; a directory without the
// board file is no board, and gets no lock file. A lock file is refused
// when it is not a regular file of the run's user or the directory's
// owner, or when other users may open it. No lock can be had in a
// directory in which the run may not create the file, or on a file system
// without locks.
RunLock::RunLock(std::string_view boardFile, int waitSeconds, const std::function<void()>& beforeWaiting) {
  const SysCalls& sys = sysCalls();
  try {
    struct stat board;
    if (sys.stat(hostPath(boardFile).c_str(), &board) != 0 && errno == ENOENT) return;
  } catch (const RunError&) {
    return;  // the configuration's reader says what is wrong with it
  }
  struct stat directory;
  if (sys.stat(".", &directory) != 0) return;
  OwnedDescriptor file{openLockFile(directory)};
  if (file.fd < 0) return;
  checkLockFile(file.fd, directory);
  Outcome outcome = tryLock(file.fd);
  if (outcome == Outcome::held && waitSeconds > 0) {
    if (beforeWaiting) beforeWaiting();
    outcome = waitForLock(file.fd, waitSeconds);
  }
  if (outcome == Outcome::held) outcome = lastLook(file.fd, waitSeconds);
  if (outcome == Outcome::noLocks) return;
  fd_ = file.release();
  // No report may be written over the lock file: a rename over it would
  // give the board a new lock file, which a second run could take at once.
  struct stat held;
  if (sys.fstat(fd_, &held) == 0) {
    file_ = FileIdentity{held.st_dev, held.st_ino};
    registryTicket_ = file_registry::add({held.st_dev, held.st_ino, {}});
  }
}

RunLock::~RunLock() {
  if (registryTicket_ != 0) file_registry::remove(registryTicket_);
  if (fd_ >= 0) sysCalls().close(fd_);
}

}  // namespace calloscn
