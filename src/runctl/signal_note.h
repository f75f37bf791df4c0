#pragma once
// The line for a run cut short by SIGINT, SIGTERM, SIGHUP or SIGQUIT, which
// a signal cleanup writes to standard error before the signal ends the
// process: the file in hand, the signal, and the reports replaced and kept.
//   calloscn: BULLS\STATPLN.BBS (item 4): ended by SIGTERM (terminated); CALLOSCN.LOG was replaced, both bulletins kept
// A signal handler can build no text, so prepare() makes the line ready,
// all but the signal's name, at each step of the run. One SignalNote at a
// time; while it exists the four signals are caught (system/signal_cleanup.h).

#include "console/terminal.h"
#include "runctl/run_steps.h"
#include "system/signal_cleanup.h"
#include "text/cp437.h"

namespace calloscn {

class SignalNote {
 public:
  explicit SignalNote(const Terminal& term);
  ~SignalNote();
  SignalNote(const SignalNote&) = delete;
  SignalNote& operator=(const SignalNote&) = delete;

  void prepare(const RunProgress& progress);

 private:
  const Terminal& term_;
  const GlyphTable& glyphs_;
  SignalCleanup cleanup_;
};

}  // namespace calloscn
