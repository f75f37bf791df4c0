#pragma once
// The -v summary: what the run saw of the caller log, told to the board
// operator on standard error at the end of the run.

#include <string>

#include "analysis/scan_observations.h"
#include "analysis/tallies.h"
#include "console/terminal.h"

namespace calloscn {

// What the run gathers for the summary.
struct RunSummary {
  bool logReadToEnd = false;  // the scan reached the caller log's end; else there is nothing to tell
  Tallies tallies;            // the counts of the whole log (of the window, with one)
  ScanObservations seen;      // the speeds no slot holds, the dates
  std::string bbsName;        // item 1, for the width of the summary line
  // With --since, --until or --days: the entries read but dated outside
  // the window; with --skip-bad: those left out as bad. Each only counted
  // among the entries read.
  bool windowed = false;
  bool skipBad = false;
  std::int64_t outsideWindow = 0;
  std::int64_t leftOutAsBad = 0;
};

// The summary's lines, each beginning "calloscn: " and none wider than 79
// columns: the counts of the entries, the span of their dates, the speeds
// that no slot holds and a summary line too wide for a caller's screen.
// Empty when the log was not read to its end.
std::string verboseSummaryText(const RunSummary& summary);

// Writes verboseSummaryText to standard error. When that is a terminal the
// cursor is first moved below the final screen, so that the lines follow
// the screen and never overwrite it.
void writeVerboseSummary(Terminal& term, const RunSummary& summary);

}  // namespace calloscn
