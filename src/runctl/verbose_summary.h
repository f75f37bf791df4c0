#pragma once
// The -v summary: what the run saw of the caller log, told to the board
// operator at the end of the run on standard error, so that the eight speed
// slots can be chosen from the speeds the callers use and the bulletins
// kept within a caller's screen.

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
// columns; empty when the log was not read to its end. First the counts of
// the entries and the span of their dates, in one column (a run with a
// window has "outside the date window", one with --skip-bad "left out as
// bad" after the entries read; the lines below them tell of the entries
// counted, but for the dates, which are those of every entry not left out
// as bad):
//
//   calloscn: caller entries read                    8
//   calloscn: counted by hour                        6
//   calloscn: counted at a configured speed          3
//   calloscn: with an hour outside 0-23              2
//   calloscn: with no speed (blank or 0)             1
//   calloscn: earliest date                 06-15-1994
//   calloscn: latest date                   07-04-2068
//
// then every other speed, the most entries first and equal counts by speed
// ("calloscn: speeds that no slot holds: none" when there is none):
//
//   calloscn: speeds that no slot holds, most calls first:
//   calloscn:    31200 baud  2 calls
//   calloscn:    57600 baud  1 call
//   calloscn:   115200 baud  1 call
//
// and last, only when the summary line is wider than 79 columns:
//
//   calloscn: the bulletins' summary line is 91 columns wide, more than 79:
//   calloscn:   shorten the board's name (item 1) by at least 12 characters
std::string verboseSummaryText(const RunSummary& summary);

// Writes verboseSummaryText to standard error. When that is a terminal the
// cursor is first moved below the final screen, so that the lines follow
// the screen and never overwrite it.
void writeVerboseSummary(Terminal& term, const RunSummary& summary);

}  // namespace calloscn
