#pragma once
// Gives the user a usable terminal back when the run is cut short by
// SIGINT, SIGTERM, SIGHUP or SIGQUIT, or ends through exit() while the
// program still holds the terminal: the keyboard modes from before the run
// are set again and, once the program has drawn on the screen, the colours
// are reset and the cursor shown. A signal then takes its usual course (the
// process ends by it), so a shell or a board's door script sees the same
// exit as without this program's handlers.
//
// One terminal of the process (the program's) holds the restore at a time.
// The restore is one of the signal cleanups (textio/signal_cleanup.h); it
// only reads what this class has recorded and does nothing that is unsafe
// in a signal handler; every record is a single store.

#include <termios.h>

#include "system/signal_cleanup.h"

namespace calloscn {

class TerminalRestore {
 public:
  // Whether some TerminalRestore holds the restore now.
  static bool held();

  // Takes the restore for a terminal whose keyboard is input (-1: none) and
  // whose screen is output, and registers it as a signal cleanup. A signal
  // that the process ignores (SIGHUP under nohup, say) is left ignored.
  // Must not be called while held().
  TerminalRestore(int input, int output);
  // Gives the restore up: neither a signal nor exit() touches the terminal
  // any more, and, with no other signal cleanup left, the signals' actions
  // from before are set again.
  ~TerminalRestore();
  TerminalRestore(const TerminalRestore&) = delete;
  TerminalRestore& operator=(const TerminalRestore&) = delete;

  // The keyboard modes to set again.
  void keepKeyboardModes(const termios& modes);
  // Whether the program has changed the keyboard modes now.
  void keyboardModesChanged(bool changed);
  // The program has written escape sequences (colours, cursor) to the
  // screen; from now on the restore resets them.
  void screenDrawn();

 private:
  SignalCleanup onSignal_;  // the restore among the signal cleanups
};

}  // namespace calloscn
