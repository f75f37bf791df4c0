#pragma once
// A call run in a child process and watched from outside, through /proc:
// the test learns when the call is asleep, in which system call and on which
// descriptor, and orders its own steps (typing a key, say) by that instead
// of by sleeping. A call seen waiting where it must not, or waiting on after
// its key came, is killed and reported instead of hanging the test.

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

namespace calloscn::testing {

// A process asleep in a system call.
struct Sleep {
  long syscall = -1;          // the call's number, as SYS_read
  long long descriptor = -1;  // its first argument: for read(), the descriptor
  long switches = 0;          // times it has gone to sleep (voluntary context switches) so far
};

// The system calls in which a process waits for a key or for time to pass.
inline bool isAWait(long syscall) {
  switch (syscall) {
    case SYS_read:
    case SYS_ppoll:
    case SYS_pselect6:
    case SYS_clock_nanosleep:
    case SYS_nanosleep:
    case SYS_epoll_pwait:
#ifdef SYS_poll
    case SYS_poll:
#endif
#ifdef SYS_select
    case SYS_select:
#endif
#ifdef SYS_epoll_wait
    case SYS_epoll_wait:
#endif
      return true;
    default:
      return false;
  }
}

// The sleep for a failure message: "asleep in read(4)", say.
inline std::string describe(const Sleep& s) {
  std::string call = "system call " + std::to_string(s.syscall);
  if (s.syscall == SYS_read) call = "read";
  if (s.syscall == SYS_ppoll) call = "ppoll";
  if (s.syscall == SYS_clock_nanosleep) call = "clock_nanosleep";
  if (s.syscall == SYS_nanosleep) call = "nanosleep";
#ifdef SYS_poll
  if (s.syscall == SYS_poll) call = "poll";
#endif
  return "asleep in " + call + "(" + std::to_string(s.descriptor) + ")";
}

class WatchedChild {
 public:
  // Runs body in a child process, which then ends with _exit(body's value).
  // Everything the body uses is the parent's, copied at the fork.
  explicit WatchedChild(const std::function<int()>& body) : pid_(fork()) {
    if (pid_ == 0) _exit(body());
    if (pid_ < 0) ADD_FAILURE() << "no child process";
  }
  // A child still there is killed.
  ~WatchedChild() {
    if (!ended()) kill();
  }
  WatchedChild(const WatchedChild&) = delete;
  WatchedChild& operator=(const WatchedChild&) = delete;

  // True once the child has ended; status() is then its wait status.
  bool ended() {
    if (!ended_ && pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return ended_ || pid_ <= 0;
  }
  int status() const { return status_; }
  pid_t pid() const { return pid_; }
  // True when the child ended by _exit(0).
  bool exitedCleanly() const { return ended_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0; }

  void kill() {
    if (pid_ <= 0 || ended_) return;
    ::kill(pid_, SIGKILL);
    waitForEnd();
  }

  // Sends the child sig; a child that has ended gets nothing.
  void send(int sig) {
    if (pid_ > 0 && !ended()) ::kill(pid_, sig);
  }

  // Waits until the child has ended; status() is then its wait status.
  void waitForEnd() {
    if (pid_ > 0 && !ended_ && waitpid(pid_, &status_, 0) == pid_) ended_ = true;
  }

  // The child's sleep now, or nothing while it runs or once it has ended.
  // The sleep counts only when the child stayed in it while /proc was read:
  // the same number of sleeps before and after, and asleep throughout.
  std::optional<Sleep> sleep() const {
    const std::string dir = "/proc/" + std::to_string(pid_) + "/";
    const std::optional<long> before = switches(dir);
    if (!before || !asleep(dir)) return std::nullopt;
    std::ifstream in(dir + "syscall");
    std::string number, argument;
    if (!(in >> number >> argument) || number == "running" || number == "-1") return std::nullopt;
    Sleep s;
    s.syscall = std::stol(number);
    s.descriptor = std::stoll(argument, nullptr, 16);
    s.switches = *before;
    if (!asleep(dir) || switches(dir) != before) return std::nullopt;
    return s;
  }

  // Watches the child until it ends (nothing is returned) or is seen in a
  // sleep that `stop` picks (that sleep is returned). It never sleeps
  // itself: it only gives the processor away between looks.
  std::optional<Sleep> watchUntil(const std::function<bool(const Sleep&)>& stop) {
    std::ifstream probe("/proc/" + std::to_string(pid_) + "/syscall");
    std::string first;
    if (!(probe >> first) && !ended()) {
      ADD_FAILURE() << "/proc does not tell what the child is doing";
      kill();
      return std::nullopt;
    }
    while (!ended()) {
      if (std::optional<Sleep> s = sleep(); s && stop(*s)) return s;
      sched_yield();
    }
    return std::nullopt;
  }

  // The number of times the child has gone to sleep so far; nothing once it
  // is gone.
  std::optional<long> switches() const { return switches("/proc/" + std::to_string(pid_) + "/"); }

 private:
  static bool asleep(const std::string& dir) {
    std::ifstream in(dir + "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t name = stat.rfind(')');  // the command name may hold anything
    return name != std::string::npos && stat.compare(name, 3, ") S") == 0;
  }
  static std::optional<long> switches(const std::string& dir) {
    std::ifstream in(dir + "status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
    }
    return std::nullopt;
  }

  pid_t pid_;
  bool ended_ = false;
  int status_ = -1;
};

}  // namespace calloscn::testing
