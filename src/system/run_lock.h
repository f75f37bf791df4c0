#pragma once
// One run per board at a time: a run holds an advisory lock on the board's
// configuration file from before it reads it until the run ends, and a
// second run waits for it. It keeps out other runs of this program, nothing
// else.

#include <functional>
#include <string_view>

namespace calloscn {

class RunLock {
 public:
  // Locks the file that the configured path names, waiting while another
  // process holds the lock; beforeWaiting is called once, just before a
  // wait. Where the lock cannot be had the run goes on without it.
  RunLock(std::string_view configuredPath, const std::function<void()>& beforeWaiting);
  ~RunLock();  // releases the lock
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

 private:
  int fd_ = -1;  // holds the lock; -1 without it
};

}  // namespace calloscn
