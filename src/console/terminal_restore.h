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
// The handlers only read what this class has recorded and do nothing that
// is unsafe in a signal handler; every record is a single store.

#include <signal.h>
#include <termios.h>

#include <array>

namespace calloscn {

class TerminalRestore {
 public:
  static constexpr int kSignalCount = 4;  // SIGINT, SIGTERM, SIGHUP, SIGQUIT

  // Whether some TerminalRestore holds the restore now.
  static bool held();

  // Takes the restore for a terminal whose keyboard is input (-1: none) and
  // whose screen is output, and installs the handlers. A signal that the
  // process ignores (SIGHUP under nohup, say) is left ignored. Must not be
  // called while held().
  TerminalRestore(int input, int output);
  // Sets the signals' actions from before again and gives the restore up;
  // exit() no longer touches the terminal.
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
  std::array<struct sigaction, kSignalCount> oldActions_{};  // the actions before
  std::array<bool, kSignalCount> installed_{};                // whose handler is ours
};

}  // namespace calloscn
