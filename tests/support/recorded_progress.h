#pragma once
// A scan listener for tests: it keeps what the scan told it, so that a test
// can compare the progress of two scans, or hold it to literal values,
// without a console.

#include <cstring>
#include <string>
#include <string_view>

#include "analysis/progress_display.h"
#include "analysis/scan_listener.h"
#include "analysis/tallies.h"

namespace calloscn::testing {

struct RecordedProgress : ScanListener {
  std::string logName;
  int progressedCalls = 0;
  int endedCalls = 0;
  ProgressDisplay rows;
  Tallies tallies;

  void readingLog(std::string_view name) override { logName = std::string(name); }
  void progressed(const ProgressDisplay& r, const Tallies& t) override {
    ++progressedCalls;
    rows = r;
    tallies = t;
  }
  void ended(const ProgressDisplay& r, const Tallies& t) override {
    ++endedCalls;
    rows = r;
    tallies = t;
  }
};

// The characters printing has left on a progress row.
inline std::string rowText(const ProgressDisplay::Row& row) {
  char bytes[24];
  std::memcpy(bytes, row.words.data(), sizeof bytes);
  return std::string(bytes, static_cast<std::size_t>(row.length));
}

// Everything the progress rows 10 to 20 show, as one text: the entries
// seen, the calls by weekday, the node, hour and speed rows, and whether
// the last entry was counted (which puts the cursor below the rows).
inline std::string progressText(const ProgressDisplay& rows, const Tallies& tallies) {
  if (!rows.sawEntry) return "no entry";
  std::string text = "seen " + std::to_string(tallies.callersSeen);
  if (!rows.sawAccepted) return text;
  for (const std::int64_t calls : tallies.callsByDay) text += " " + std::to_string(calls);
  text += " node[" + rowText(rows.node) + "] hour[" + rowText(rows.hour) + "] baud[" + rowText(rows.baud) + "]";
  return text + (rows.lastWasAccepted ? " last counted" : " last seen");
}

inline std::string progressText(const RecordedProgress& p) { return progressText(p.rows, p.tallies); }

}  // namespace calloscn::testing
