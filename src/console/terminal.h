#pragma once
// Shows the in-memory console on the process's standard output and reads
// the keyboard. Without a terminal no escape sequence is written, and the
// final screen is written once as plain text lines; a quiet terminal shows
// nothing at all and reads no key.

#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"

namespace calloscn {

// Where a Terminal reads the keyboard and shows the screen. The program uses
// its standard input and output; tests give a pipe or a pseudo-terminal.
// Whether each side is a terminal is found out with isatty().
struct TerminalFiles {
  int input = 0;               // the keyboard; -1 for none
  int output = 1;              // the screen
  bool handleSignals = true;   // restore the terminal on SIGINT, SIGTERM,
                               // SIGHUP, SIGQUIT and at exit()
  std::string charset;         // empty: the locale's character set
  bool quiet = false;          // nothing written to output, not even on a
                               // terminal, and no key read or waited for
};

class Terminal {
 public:
  Terminal();   // looks at standard input and output; prepares the keyboard
  explicit Terminal(const TerminalFiles& files);
  ~Terminal();  // restores terminal modes
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool outputIsTerminal() const;
  bool inputIsTerminal() const;

  // Shows the newest state of the console at a bounded frame rate (about 25
  // frames a second); cheap enough to call for every caller entry. The last
  // changes may wait for the next frame, so call show() where a screen must
  // be seen.
  void frame(const Console& con);
  // Shows the console now, in full, with any new beeps sounded.
  void show(const Console& con);
  // Before the screen is first cleared its contents are unknown: output of
  // that time (the failure report) is written as plain lines at the
  // terminal's cursor, with or without a terminal.
  void writePlain(std::string_view cp437Bytes);
  // Shows the console, then waits for a key or the pause of `seconds` as
  // Keyboard::waitForKey does. Skipped when output is no terminal.
  void pauseForKey(const Console& con, int seconds);
  // The failure report's prompt: a short pause, typed-ahead keys discarded,
  // one key press awaited and not echoed.
  void awaitKeyPress();
  // The end of the run: the last screen shown with the cursor where the
  // console's cursor is; without a terminal, the screen (once cleared) is
  // written as plain text lines, trailing blanks and empty rows dropped.
  void finish(const Console& con);
  // Writes a message for the user to fd (standard error) after the run's
  // end, never over the final screen. The text brings its own line ends; an
  // empty text writes nothing at all.
  void writeBelowScreen(int fd, std::string_view text);
  // The bytes that writeBelowScreen would put in front of a message to fd
  // now; for a message that a signal handler writes, made ready before.
  std::string leadBelowScreen(int fd) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Writes all of bytes to fd, again where a signal cut a write short; stops
// quietly when fd takes no more (the screen or the log is gone). Safe in a
// signal handler: write() is all it calls.
void writeAll(int fd, std::string_view bytes);

}  // namespace calloscn
