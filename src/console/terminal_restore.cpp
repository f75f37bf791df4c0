#include "console/terminal_restore.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>

namespace calloscn {
namespace {

// What the handlers need, recorded by the TerminalRestore that holds the
// restore. Flags are sig_atomic_t so that a handler sees each store whole.
struct Restore {
  volatile sig_atomic_t active = 0;        // a TerminalRestore holds it
  volatile sig_atomic_t modesChanged = 0;  // the keyboard modes are the program's
  volatile sig_atomic_t drawn = 0;         // escape sequences were written
  int input = -1;
  int output = -1;
  termios saved{};
};
Restore gRestore;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
static_assert(std::size(kSignals) == TerminalRestore::kSignalCount);

// Async-signal-safe: tcsetattr() and write() only.
void restoreTerminal() {
  if (!gRestore.active) return;
  if (gRestore.modesChanged) tcsetattr(gRestore.input, TCSANOW, &gRestore.saved);
  if (gRestore.drawn) {
    static const char kReset[] = "\x1b[0m\x1b[?25h";  // default colours, cursor shown
    ssize_t ignored = ::write(gRestore.output, kReset, sizeof kReset - 1);
    (void)ignored;
  }
}

// Installed with SA_RESETHAND: after restoring, the signal is raised again
// and, once this handler returns, takes its default action. Clearing
// `active` keeps the exit handler from restoring a second time.
extern "C" void onSignal(int sig) {
  int saved = errno;
  restoreTerminal();
  gRestore.active = 0;
  raise(sig);
  errno = saved;
}

extern "C" void onExit() { restoreTerminal(); }

}  // namespace

bool TerminalRestore::held() { return gRestore.active != 0; }

TerminalRestore::TerminalRestore(int input, int output) {
  gRestore.input = input;
  gRestore.output = output;
  gRestore.modesChanged = 0;
  gRestore.drawn = 0;
  gRestore.active = 1;
  // atexit() handlers cannot be removed: one is registered for the whole
  // process, and `active` says whether it has anything to do.
  static bool exitHandler = false;
  if (!exitHandler) exitHandler = std::atexit(onExit) == 0;
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction old {};
    if (sigaction(kSignals[i], nullptr, &old) != 0) continue;
    if (old.sa_handler == SIG_IGN) continue;  // e.g. SIGHUP under nohup
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    if (sigaction(kSignals[i], &sa, &oldActions_[i]) == 0) installed_[i] = true;
  }
}

TerminalRestore::~TerminalRestore() {
  for (int i = 0; i < kSignalCount; ++i) {
    if (installed_[i]) sigaction(kSignals[i], &oldActions_[i], nullptr);
  }
  gRestore.active = 0;
}

void TerminalRestore::keepKeyboardModes(const termios& modes) { gRestore.saved = modes; }

void TerminalRestore::keyboardModesChanged(bool changed) { gRestore.modesChanged = changed; }

void TerminalRestore::screenDrawn() { gRestore.drawn = 1; }

}  // namespace calloscn
