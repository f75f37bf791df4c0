#pragma once
// What a scan of the caller log, or of one part of it, works with besides
// its counts: the settings, the progress rows, what it has learnt of the
// speed pieces met so far, and what the run asked it to note, to count into
// the board's history or to leave out.

#include <array>

#include "analysis/entry_filter.h"
#include "analysis/history_counter.h"
#include "analysis/progress_display.h"
#include "analysis/scan_history.h"
#include "analysis/scan_observations.h"
#include "analysis/scan_settings.h"
#include "analysis/speed_cache.h"

namespace calloscn {

class ScanContext {
 public:
  // observations, when given, must outlive the context; handOverCounts()
  // completes them. A filter is taken only when it is active and leftOut is
  // given, which must outlive the context too. A history is taken only
  // with observations, and must outlive the context as well.
  explicit ScanContext(const ScanSettings& settings, ScanObservations* observations = nullptr,
                       const EntryFilter* filter = nullptr, LeftOutEntries* leftOut = nullptr,
                       ScanHistory* history = nullptr);
  ScanContext(const ScanContext&) = delete;
  ScanContext& operator=(const ScanContext&) = delete;

  const ScanSettings& settings;
  std::array<ProgressDisplay::Form, 8> rateForms;  // printForm of each configured rate
  ProgressDisplay progress;
  // What the run asked for: observations to note (-v, --json), a filter of
  // the entries to leave out (a date window, --skip-bad), and a history to
  // count into (--json).
  ScanObservations* const observations;  // null: nothing is noted beyond the tallies
  const EntryFilter* const filter;        // null: every entry is counted, and a bad one stops the run
  LeftOutEntries* const leftOut;          // with a filter: what it left out
  SpeedCache speedCache;
  ScanHistory* const history;  // null: no history is counted
  HistoryCounter historyCounter;

  // The entries of each speed wait in the speed cache until their piece
  // leaves it; this hands over those still there. Called once, after the
  // last entry; nothing without observations.
  void handOverCounts() {
    if (observations) speedCache.handOverAll(*observations);
  }

  // Completes the history once the whole scan is done, the parts' added
  // (nothing without one): the days go to byDay, byNode holds every node
  // of item 3, and, without a filter, the observations are given the span
  // of the days, which the entry rule then leaves to the history.
  void handOverHistory();
};

}  // namespace calloscn
