#pragma once
// Gives the user a usable terminal back when a signal cuts the run short or
// the run ends through exit() while the program still holds the terminal;
// one terminal of the process holds the restore at a time.

#include <termios.h>

#include "system/signal_cleanup.h"

namespace calloscn {

class TerminalRestore {
 public:
  // Whether some TerminalRestore holds the restore now.
  static bool held();

  // Takes the restore for a terminal whose keyboard is input (-1: none) and
  // whose screen is output. Must not be called while held().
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
