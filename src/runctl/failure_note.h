#pragma once
// The one line on standard error that explains a run that did not end
// normally. The stop screens and the failure report name only a number; a
// nightly job's log then says nothing a sysop can act on. The line says,
// in a sysop's words, which file it was (as configured, and as found on
// this machine where that says more), which item of CALLOSCN.CFG names it,
// the caller log's line and the entry's text, the value at fault, the
// system's reason, and which reports were replaced and which kept:
//
//   calloscn: CALLERS.LOG line 77: node 5, but item 3 allows 4 (stop 1); the line reads "..."
//   calloscn: BULLS\STATPLN.BBS (item 4): permission denied (run error 75); CALLOSCN.LOG was replaced, both bulletins
//   kept
//
// The run sequence keeps a RunProgress as it goes (only at its steps, so
// the scan pays nothing for it); the exception that ended the run says the
// rest. A run that ends normally writes nothing.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "analysis/caller_log_scan.h"
#include "text/cp437.h"
#include "console/terminal.h"
#include "runctl/config.h"
#include "runctl/settings.h"
#include "system/file_identity.h"
#include "system/run_error.h"
#include "system/signal_cleanup.h"

namespace calloscn {

// The steps of the run, each with the file it has in hand.
enum class RunStep {
  loading,          // reading CALLOSCN.CFG
  deriving,         // the code choices of items 6 and 7
  scanning,         // the caller log of item 2
  checkingReports,  // no report may replace an input
  statisticsLog,    // writing CALLOSCN.LOG
  plainBulletin,    // writing the plain bulletin of item 4, then showing it
  colourBulletin,   // writing the colour bulletin of item 5, then showing it
  pictures,         // writing the pictures of --png into extraPath
  jsonTallies,      // writing the JSON tallies of --json to extraPath
};

// What the run has done so far.
struct RunProgress {
  RunStep step = RunStep::loading;
  ConfigReading config;                // while loading: the item being read
  const Settings* settings = nullptr;  // once loaded
  ScanFault scanFault;                 // the entry or item the scan ended on
  FileIdentity callerLog;              // once scanned
  int reportsReplaced = 0;             // of CALLOSCN.LOG, the plain and the colour bulletin, in that order
  std::string extraPath;               // the path of the option being written (pictures, JSON tallies)
  // Told of each step and each report replaced (the line for a signal is
  // made ready then).
  std::function<void(const RunProgress&)> onChange;

  void enter(RunStep next) {
    step = next;
    if (onChange) onChange(*this);
  }
  void enter(RunStep next, std::string path) {
    extraPath = std::move(path);
    enter(next);
  }
  void reportReplaced() {
    ++reportsReplaced;
    if (onChange) onChange(*this);
  }
};

// How the run ended.
struct RunEnding {
  enum class Screen { none, failureReport, configPathStop, nodeStop };
  Screen screen = Screen::none;   // none: the run ended normally
  int status = 0;                 // the exit status
  std::optional<RunError> error;  // the run error it ended on; none for a stop
};

// What in a caller-log entry stops the run, as the line says it: "node 5,
// but item 3 allows 4", or "date 00-12-95 has month 0" (fault.field the
// month or the day). For a fault of Kind::entry that a stop gave.
std::string entryStopWords(const ScanFault& fault, int nodeCount, const GlyphTable& glyphs);

// "the line reads "..."": the text of a place in the caller log, "..."
// where the line goes on beyond it.
std::string lineReads(const LinePlace& place, const GlyphTable& glyphs);

// The line for a run that did not end normally: "calloscn: ", the cause,
// '\n'. Texts from the board's files (configured paths, log lines) are code
// page 437 and come out glyph by glyph, so that no control byte in them
// reaches the terminal. Empty for a normal end.
std::string failureNote(const RunProgress& progress, const RunEnding& ending, const GlyphTable& glyphs);

// Writes the line to standard error, after the terminal's finish, below the
// final screen when standard error shows on the same terminal. Nothing for
// a normal end.
void writeFailureNote(Terminal& term, const RunProgress& progress, const RunEnding& ending);

// The line for a run cut short by SIGINT, SIGTERM, SIGHUP or SIGQUIT, which
// a signal cleanup writes to standard error before the signal ends the
// process: the file in hand, the signal, and the reports replaced and kept.
//   calloscn: BULLS\STATPLN.BBS (item 4): ended by SIGTERM (terminated); CALLOSCN.LOG was replaced, both bulletins kept
// A signal handler can build no text, so prepare() makes the line ready,
// all but the signal's name, at each step of the run. One SignalNote at a
// time; while it exists the four signals are caught (textio/signal_cleanup.h).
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
