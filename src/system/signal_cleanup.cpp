#include "system/signal_cleanup.h"

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <iterator>

// While at least one SignalCleanup exists, the four signals are caught
// (the temporary files of unfinished reports are removed, the terminal is
// given back); the handler runs every registered action and the process
// then ends by the signal itself, so a shell or a board's door script sees
// the same exit as without the handler. A signal that the process ignores
// (SIGHUP under nohup, say) is left ignored.
//
// The handler allocates nothing and takes no lock: the actions sit in a
// fixed table of lock-free pointers.

namespace calloscn {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
static_assert(std::size(kSignals) == SignalCleanup::kSignalCount);

// The actions the handler runs; an empty place holds nullptr. Lock-free
// atomics are safe to read in a signal handler.
std::atomic<SignalCleanup::Action> gActions[SignalCleanup::kMaxActions];
static_assert(std::atomic<SignalCleanup::Action>::is_always_lock_free);

// The signal being handled, for the actions that ask.
volatile sig_atomic_t gHandledSignal = 0;

// Changed only outside the handler.
int gHolders = 0;
struct sigaction gOldActions[SignalCleanup::kSignalCount];  // the actions before
bool gInstalled[SignalCleanup::kSignalCount];               // whose handler is ours

// Installed with SA_RESETHAND: after the actions, the signal is raised
// again and, once this handler returns, takes its default action.
extern "C" void onSignal(int sig) {
  int saved = errno;
  gHandledSignal = sig;
  for (const auto& place : gActions) {
    if (SignalCleanup::Action action = place.load(std::memory_order_acquire)) action();
  }
  gHandledSignal = 0;
  raise(sig);
  errno = saved;
}

void install() {
  for (int i = 0; i < SignalCleanup::kSignalCount; ++i) {
    gInstalled[i] = false;
    struct sigaction old {};
    if (sigaction(kSignals[i], nullptr, &old) != 0) continue;
    if (old.sa_handler == SIG_IGN) continue;  // e.g. SIGHUP under nohup
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    if (sigaction(kSignals[i], &sa, &gOldActions[i]) == 0) gInstalled[i] = true;
  }
}

void uninstall() {
  for (int i = 0; i < SignalCleanup::kSignalCount; ++i) {
    if (gInstalled[i]) sigaction(kSignals[i], &gOldActions[i], nullptr);
    gInstalled[i] = false;
  }
}

}  // namespace

SignalCleanup::SignalCleanup(Action action) : slot_(-1) {
  for (int i = 0; i < kMaxActions && slot_ < 0; ++i) {
    if (gActions[i].load(std::memory_order_relaxed) == nullptr) slot_ = i;
  }
  if (slot_ < 0) std::abort();
  // The action is in place before a handler can run it.
  gActions[slot_].store(action, std::memory_order_release);
  if (gHolders++ == 0) install();
}

int SignalCleanup::handledSignal() { return gHandledSignal; }

SignalCleanup::~SignalCleanup() {
  if (--gHolders == 0) uninstall();
  gActions[slot_].store(nullptr, std::memory_order_release);
}

SignalsBlocked::SignalsBlocked() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : kSignals) sigaddset(&set, sig);
  pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

SignalsBlocked::~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace calloscn
