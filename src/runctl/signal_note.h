#pragma once
// The line on standard error for a run cut short by SIGINT, SIGTERM, SIGHUP
// or SIGQUIT, made ready by prepare() at each step of the run. One
// SignalNote at a time; while it exists the four signals are caught.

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
