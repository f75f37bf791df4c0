#pragma once
// Test support: the board's lock file, CALLOSCN.LCK, held and looked at as
// another run of the program would.

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace calloscn::testing {

// A write lock over the whole of a file, as a run takes it.
inline struct flock wholeFileLock(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return lock;
}

// Takes the board's lock in dir for the test's own process, creating the
// lock file 0600 as a run does; returns the descriptor that holds it (the
// lock goes with its close), or -1 when it could not be had.
inline int holdBoardLock(const std::string& dir) {
  const int fd = open((dir + "/CALLOSCN.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  struct flock lock = wholeFileLock(F_WRLCK);
  if (fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// The process that holds a lock on the file at path that keeps a write
// lock out; 0 when none does, -1 when the file cannot be opened. A process
// does not see its own locks, and the close of the descriptor looked
// through lets go of any the test's own process holds on the file: it is
// for the locks of the test's children.
inline pid_t lockHolder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct flock lock = wholeFileLock(F_WRLCK);
  const bool asked = fcntl(fd, F_GETLK, &lock) == 0;
  close(fd);
  if (!asked) return -1;
  return lock.l_type == F_UNLCK ? 0 : lock.l_pid;
}

}  // namespace calloscn::testing
