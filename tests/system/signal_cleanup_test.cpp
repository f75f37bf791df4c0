/*
 * Forks a child for each raised signal, because a signal that ends its process would otherwise end
 * the whole test run. The child points gTrail at a pipe, sets up its SignalCleanup objects and
 * raises the signal, and whatever handles it writes short marks to the pipe. The parent reads the
 * marks to the end, then collects the wait status, and the tests check both.
 */
#include "system/signal_cleanup.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

namespace calloscn {
namespace {

int gTrail = -1;  // where the child's cleanups write what they did

// Uses plain write because it runs while a signal is handled, where stdio and allocation are not
// async-signal-safe.
void firstCleanup() {
  ssize_t n = ::write(gTrail, "first ", 6);
  (void)n;
}
void secondCleanup() {
  ssize_t n = ::write(gTrail, "second ", 7);
  (void)n;
}
// Writes the number of the signal being handled, as two digits.
void signalCleanup() {
  const int sig = SignalCleanup::handledSignal();
  // SIGTERM is 15, so 15 / 10 and 15 % 10 give "15"; SIGINT, 2, gives "02".
  const char digits[2] = {static_cast<char>('0' + sig / 10), static_cast<char>('0' + sig % 10)};
  ssize_t n = ::write(gTrail, digits, 2);
  (void)n;
}

struct ChildEnd {
  int status = -1;
  std::string trail;
};

// Runs body in a child whose cleanups write to a pipe; body must end the
// child, returning counts as _exit(99).
ChildEnd inChild(const std::function<void()>& body) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  ChildEnd end;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    gTrail = fds[1];
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT would leave a core file
    body();
    _exit(99);
  }
  // The parent must drop its own copy of the write end, or read would never see end of file and
  // the loop would hang.
  close(fds[1]);
  char buffer[256];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) end.trail.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  EXPECT_EQ(waitpid(child, &end.status, 0), child);
  return end;
}

TEST(SignalCleanup, EveryHeldCleanupRunsAndTheSignalEndsTheProcess) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    const ChildEnd end = inChild([sig] {
      SignalCleanup first(firstCleanup);
      {
        // Destroyed before the signal is raised, so it must add no mark: "second " may appear once
        // only, from the object below.
        SignalCleanup gone(secondCleanup);
      }
      SignalCleanup second(secondCleanup);
      raise(sig);
      _exit(0);  // not reached
    });
    ASSERT_TRUE(WIFSIGNALED(end.status)) << "status " << end.status;
    EXPECT_EQ(WTERMSIG(end.status), sig);
    // Either order of the two cleanups is accepted.
    EXPECT_TRUE(end.trail == "first second " || end.trail == "second first ") << end.trail;
  }
}

TEST(SignalCleanup, AnActionKnowsWhichSignalIsHandled) {
  EXPECT_EQ(SignalCleanup::handledSignal(), 0) << "no signal outside the handler";
  const struct {
    int sig;
    const char* digits;
  } cases[] = {{SIGINT, "02"}, {SIGTERM, "15"}, {SIGHUP, "01"}, {SIGQUIT, "03"}};
  for (const auto& c : cases) {
    const ChildEnd end = inChild([&c] {
      SignalCleanup cleanup(signalCleanup);
      raise(c.sig);
      _exit(0);
    });
    ASSERT_TRUE(WIFSIGNALED(end.status)) << "status " << end.status;
    EXPECT_EQ(end.trail, c.digits);
  }
}

TEST(SignalCleanup, AnIgnoredSignalStaysIgnored) {
  const ChildEnd end = inChild([] {
    // Set before the first SignalCleanup exists; raise then returns, and the child reaches
    // _exit(3) with an empty trail.
    signal(SIGHUP, SIG_IGN);  // as under nohup
    SignalCleanup first(firstCleanup);
    raise(SIGHUP);
    _exit(3);
  });
  ASSERT_TRUE(WIFEXITED(end.status)) << "status " << end.status;
  EXPECT_EQ(WEXITSTATUS(end.status), 3);
  EXPECT_EQ(end.trail, "");
}

TEST(SignalCleanup, TheLastOneGoneLeavesTheActionsFromBefore) {
  const ChildEnd end = inChild([] {
    signal(SIGTERM, [](int) {
      ssize_t n = ::write(gTrail, "own handler", 11);
      (void)n;
      _exit(5);
    });
    {
      SignalCleanup first(firstCleanup);
      SignalCleanup second(secondCleanup);
    }
    // Both objects are gone, so the handler set at the start must run again and exit with 5.
    raise(SIGTERM);
    _exit(0);
  });
  ASSERT_TRUE(WIFEXITED(end.status)) << "status " << end.status;
  EXPECT_EQ(WEXITSTATUS(end.status), 5);
  EXPECT_EQ(end.trail, "own handler");
}

}  // namespace
}  // namespace calloscn
