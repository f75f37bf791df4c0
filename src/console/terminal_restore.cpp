#include "console/terminal_restore.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

// The keyboard modes from before the run are set again and, once the
// program has drawn on the screen, the colours are reset and the cursor
// shown, when the run is cut short by SIGINT, SIGTERM, SIGHUP or SIGQUIT or
// ends through exit(). A signal then takes its usual course (the process
// ends by it), so a shell or a board's door script sees the same exit as
// without this program's handlers; a signal that the process ignores
// (SIGHUP under nohup, say) is left ignored.
//
// The restore is one of the signal cleanups (system/signal_cleanup.h),
// registered as the TerminalRestore is made; it only reads what this class
// has recorded and does nothing that is unsafe in a signal handler; every
// record is a single store.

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

// The signal cleanup. Clearing `active` keeps the exit handler from
// restoring a second time.
void onSignal() {
  restoreTerminal();
  gRestore.active = 0;
}

extern "C" void onExit() { restoreTerminal(); }

}  // namespace

bool TerminalRestore::held() { return gRestore.active != 0; }

// The cleanup does nothing until `active` is set, after the terminal is
// recorded in full.
TerminalRestore::TerminalRestore(int input, int output) : onSignal_(onSignal) {
  gRestore.input = input;
  gRestore.output = output;
  gRestore.modesChanged = 0;
  gRestore.drawn = 0;
  gRestore.active = 1;
  // atexit() handlers cannot be removed: one is registered for the whole
  // process, and `active` says whether it has anything to do.
  static bool exitHandler = false;
  if (!exitHandler) exitHandler = std::atexit(onExit) == 0;
}

// The restore is given up before the cleanup member goes, so a signal in
// between does nothing to the terminal.
TerminalRestore::~TerminalRestore() { gRestore.active = 0; }

void TerminalRestore::keepKeyboardModes(const termios& modes) { gRestore.saved = modes; }

void TerminalRestore::keyboardModesChanged(bool changed) { gRestore.modesChanged = changed; }

void TerminalRestore::screenDrawn() { gRestore.drawn = 1; }

}  // namespace calloscn
