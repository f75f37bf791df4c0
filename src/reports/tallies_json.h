#pragma once
// The tallies as a JSON file for the operator's own tools, in UTF-8 with its
// members always in the same order, laid out as the manual page gives it
// (JSON TALLIES).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/scan_history.h"
#include "analysis/tallies.h"
#include "reports/report_settings.h"

namespace calloscn {

// The layout version written as "format": it goes up whenever a member
// changes its meaning or goes away, and stays when one is added at the end.
inline constexpr int kTalliesJsonFormat = 1;

// A date as an entry or the command line gives it, written "YYYY-MM-DD".
// The fields are written as they are, whether or not they make a real
// calendar date.
struct JsonDate {
  int year = 0;   // four digits: 1969 ... 2068 for an entry's date
  int month = 0;  // 1 ... 12
  int day = 0;    // 1 ... 31

  // As the options write a date: YYYY-MM-DD.
  std::string text() const;
};

// The window of dates the run counted; an open end counts every date on
// that side.
struct JsonWindow {
  std::optional<JsonDate> since;  // first date counted
  std::optional<JsonDate> until;  // last date counted
};

// One connection speed met in the caller log, whether or not a slot holds
// it, and how many entries had it.
struct JsonSpeedSeen {
  float rate = 0;
  std::int64_t calls = 0;
};

// An entry that a lenient run left out rather than stopping: its line in
// the caller log (the first line is 1), what would have stopped the run,
// and that line's code-page-437 bytes without the line end, the first
// kLineTextLimit of them (text/item_reader.h).
struct JsonSkippedEntry {
  std::int64_t line = 0;
  std::string_view reason;  // one of the documented set: "node", "month", "day"
  std::string text;
  bool cut = false;  // the line goes on after text
  // The log it lies in, where the run lists its logs: a file (code page
  // 437, or UTF-8 as the system names it; "-" for standard input) and an
  // archive member.
  std::optional<std::string> file = {};
  std::string member = {};
};

// A caller log the run read: its file, the archive member, and the entries
// read from it; an archive inside an archive was not opened.
struct JsonLog {
  std::string file;
  std::string member;
  std::int64_t entriesRead = 0;
  bool archiveNotOpened = false;
};

// What the JSON file holds besides the tallies and the configuration.
struct RunFacts {
  std::string version;                       // the program's version, as --version prints it
  std::optional<JsonWindow> window;          // nothing: every date was counted
  std::vector<JsonSpeedSeen> speedsSeen;     // each speed once, in any order
  std::int64_t entriesRead = 0;              // every caller entry read, counted or not
  std::optional<JsonDate> firstDate;         // nothing: no entry was dated
  std::optional<JsonDate> lastDate;
  std::vector<JsonSkippedEntry> skipped;     // in the order of the log, the first kKeptBadEntries at most
  std::int64_t outsideWindow = 0;            // of the entries read, those dated outside the window
  std::int64_t leftOutAsBad = 0;             // of the entries read, those left out as bad: all, listed or not
  // The entries that the speeds seen count, by day (and so by month), by
  // weekday and hour and by node; byNode holds every node 1 ... item 3.
  ScanHistory history;
  // The logs read, in order, for a run that names its logs (--log) or reads
  // one compressed or archived; nothing for the one plain log of item 2.
  std::optional<std::vector<JsonLog>> logs;
};

// The whole file, its texts turned from code page 437 into UTF-8 and its
// rates exact (115200, 1200.5); it ends in one LF.
std::string talliesJson(const ReportSettings& settings, const Tallies& tallies, const RunFacts& facts);

// Replaces the file at path with talliesJson, as the reports are replaced:
// all of it or, on a failure, the previous file as it was. Failures of the
// file system are the text writer's RunErrors.
void writeTalliesJson(std::string_view path, const ReportSettings& settings, const Tallies& tallies,
                      const RunFacts& facts);

}  // namespace calloscn
