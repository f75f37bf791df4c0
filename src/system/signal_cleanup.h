#pragma once
// The work that must still be done when SIGINT, SIGTERM, SIGHUP or SIGQUIT
// cuts the run short, such as removing the temporary files of unfinished
// reports; the process then ends by the signal itself. Each action must be
// async-signal-safe.

#include <signal.h>

namespace calloscn {

class SignalCleanup {
 public:
  using Action = void (*)();
  static constexpr int kSignalCount = 4;  // SIGINT, SIGTERM, SIGHUP, SIGQUIT
  static constexpr int kMaxActions = 8;

  // Adds action to the table; the first SignalCleanup installs the
  // handlers. An action is run once for each SignalCleanup that holds it.
  // At most kMaxActions exist at a time (std::abort() beyond).
  explicit SignalCleanup(Action action);
  // Takes the action out again; the last SignalCleanup sets the signals'
  // actions from before it again.
  ~SignalCleanup();
  SignalCleanup(const SignalCleanup&) = delete;
  SignalCleanup& operator=(const SignalCleanup&) = delete;

  // The signal whose handler is running the actions, for an action that
  // tells the user which signal ended the run; 0 outside the handler.
  static int handledSignal();

 private:
  int slot_;  // this object's place in the table
};

// Blocks the signals that SignalCleanup catches for the life of the object,
// so that what a cleanup acts on (a temporary file and its name in a
// table) comes into being whole before a handler can see it.
class SignalsBlocked {
 public:
  SignalsBlocked();
  ~SignalsBlocked();
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t saved_;  // the mask from before
};

}  // namespace calloscn
