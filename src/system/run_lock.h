#pragma once
// One run per board at a time. Two runs in one board directory would each
// replace the statistics log and both bulletins, and the board could be left
// with one run's statistics log beside the other run's bulletins. So a run
// holds an advisory lock on the board's configuration file from before it
// reads it until the run ends, and a second run waits for it.
//
// The lock is flock(2)'s. It belongs to the lock's own open file, so the
// configuration reader opening and closing the same file does not release
// it, as that close would release a POSIX record lock (F_SETLK); and it is
// taken on a file opened for reading only, so a configuration file that the
// run may read but not write is locked as well. It is advisory: it keeps out
// other runs of this program, nothing else.

#include <functional>
#include <string_view>

namespace calloscn {

class RunLock {
 public:
  // Locks the file that the configured path names, waiting while another
  // process holds the lock. beforeWaiting is called once, just before the
  // wait, and only when the lock is found taken. Where the lock cannot be
  // had the run goes on without it, and whoever reads the file then reports
  // what is wrong with it: no such file, no regular file (a directory, a
  // named pipe, which is opened without waiting for a writer), a file system
  // that has no locks.
  RunLock(std::string_view configuredPath, const std::function<void()>& beforeWaiting);
  ~RunLock();  // releases the lock
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

 private:
  int fd_ = -1;  // holds the lock; -1 without it
};

}  // namespace calloscn
