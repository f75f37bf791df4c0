#pragma once
// The keyboard of a terminal, its keys neither echoed nor held back for
// line editing while the program runs, and the waits for a key, timed in
// ticks of the PC's timer.

#include <termios.h>

namespace calloscn {

class TerminalRestore;

// The length of a pause of the given number of seconds, measured in ticks
// of the PC timer (about 18.2 a second): 18 ticks for each second and one
// more for each five seconds, rounded (1 second: 18 ticks, about 0.99 s).
long long pauseTicks(int seconds);
// The same in nanoseconds.
long long pauseNanoseconds(int seconds);

class Keyboard {
 public:
  // No keyboard: waits are timed alone and nothing is read.
  Keyboard() = default;
  // The keyboard of the terminal input (-1: none). Its modes are saved and
  // the keys quietened at once. restore, when not null, must outlive this
  // Keyboard; it is told the saved modes and every change of them.
  Keyboard(int input, TerminalRestore* restore);
  // Sets the modes from before again.
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // Keys are no longer echoed nor held for line editing (signals still
  // come from ^C and the like). Does nothing when the modes are unknown.
  void enterRaw();
  // The modes from before the run.
  void leaveRaw();

  // Waits until a key is pressed during the wait or the pause of `seconds`
  // (pauseTicks) has passed. Keys typed before do not end it; the key that
  // ends it stays unread. 0 seconds waits for a key alone, and not at all
  // without a keyboard; a negative count does not wait.
  void waitForKey(int seconds);
  // The failure report's prompt: a short pause, typed-ahead keys
  // discarded, one key press awaited and not echoed. Nothing without a
  // keyboard.
  void awaitKeyPress();

 private:
  int input_ = -1;                       // the terminal's descriptor; -1: no keyboard
  TerminalRestore* restore_ = nullptr;   // told of mode changes, when not null
  termios saved_{};                      // the modes from before the run
  bool haveSaved_ = false;               // saved_ holds them
  bool raw_ = false;                     // the program's modes are set
};

}  // namespace calloscn
