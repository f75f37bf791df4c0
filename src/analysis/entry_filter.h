#pragma once
// The entries that a run asked for on its command line leaves out of every
// count: those dated outside a window of days, and, in a lenient run, those
// that would otherwise stop it. Each such entry is still read and checked
// as any other; only the counts pass it by.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "analysis/calendar_day.h"
#include "analysis/scan_fault.h"

namespace calloscn {

struct EntryFilter {
  // The days counted, both ends included: the statistics of this month,
  // say, rather than of the board's whole life. An entry's day is the one
  // its date pieces name (dayOfDatePieces), 0 when they name none; the
  // default window holds every entry, 0 too, and a window of days never
  // holds 0.
  CalendarDay firstDay = std::numeric_limits<CalendarDay>::min();
  CalendarDay lastDay = std::numeric_limits<CalendarDay>::max();
  // An entry that would stop the run (a node above item 3, an accepted
  // entry dated with a month below 1 or a day above 31) is left out instead,
  // so that one corrupt line cannot stop a nightly run.
  bool skipBad = false;

  bool holds(CalendarDay day) const { return day >= firstDay && day <= lastDay; }
  // Whether a window was set; without one no entry's day need be found.
  bool windowed() const { return firstDay != EntryFilter{}.firstDay || lastDay != EntryFilter{}.lastDay; }
  // Whether the filter leaves any entry out; a scan without one runs as if
  // there were no filter.
  bool active() const { return skipBad || windowed(); }
};

// How many entries left out as bad are kept with their place, so that a
// log whose every line is bad (item 3 set too low) cannot fill the memory;
// beyond them they are only counted.
inline constexpr std::size_t kKeptBadEntries = 10000;

// What a scan with a filter left out.
struct LeftOutEntries {
  std::int64_t outsideWindow = 0;  // read, not left out as bad, dated outside the window
  std::int64_t badEntries = 0;     // left out as bad, every one
  // The first keptAtMost of those, in the order of the log: each as it
  // would have ended the run (ScanFault::Kind::entry, the stop's field and
  // value), with its line and text when the log could be read again for
  // them (line 0 when not).
  std::vector<ScanFault> bad;
  std::size_t keptAtMost = kKeptBadEntries;
};

}  // namespace calloscn
