#pragma once
// The caller-log scan: every occurrence of the marker "called at" in the
// host's caller log is one caller entry, whose fields stand at fixed
// positions after the marker within the same item.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/entry_at_fault.h"
#include "analysis/entry_filter.h"
#include "analysis/progress_display.h"
#include "analysis/scan_fault.h"
#include "analysis/scan_observations.h"
#include "analysis/scan_settings.h"
#include "analysis/tallies.h"
#include "console/console.h"
#include "text/byte_search.h"
#include "system/file_identity.h"
#include "text/item_reader.h"
#include "text/stretch_reader.h"

namespace calloscn {

// The marker as the searches take it, and as text.
inline constexpr FixedText kMarkerText{"called at"};
inline constexpr std::string_view kMarker = kMarkerText.view();

// The fields of one entry, read from the pieces at their places from the
// marker (analysis/entry_layout.h).
struct CallRecord {
  std::size_t markerPosition = 0;  // 0-based, in its item
  int hour = 0;
  int node = 0;
  float baud = 0;
  float month = 0;
  float day = 0;
  float year = 0;  // as a year of 1969 ... 2068
  float weekdayNumber = 0;
  std::string_view weekdayName;
  bool leftOut = false;  // it would have stopped the run, and the filter left it out
};

// What the scan needs besides the tallies: the settings, the progress
// display with the print forms of the configured speeds made once, what
// the scan has learnt of the speed pieces met so far, for a run that tells
// of the log (-v, --json) where it notes what it sees, and for a run with a
// filter the entries it leaves out.
class ScanContext {
  // What each speed piece met so far means; the scan's own (its .cpp).
  struct SpeedCache;

 public:
  // observations, when given, must outlive the context; handOverCounts()
  // completes them. A filter is taken only when it is active and leftOut
  // is given, which must outlive the context too.
  explicit ScanContext(const ScanSettings& settings, ScanObservations* observations = nullptr,
                       const EntryFilter* filter = nullptr, LeftOutEntries* leftOut = nullptr);
  ScanContext(const ScanContext&) = delete;
  ScanContext& operator=(const ScanContext&) = delete;

  const ScanSettings& settings;
  std::array<ProgressDisplay::Form, 8> rateForms;  // printForm of each configured rate
  ProgressDisplay progress;
  ScanObservations* const observations;  // null: nothing is noted beyond the tallies
  const EntryFilter* const filter;        // null: every entry is counted, and a bad one stops the run
  LeftOutEntries* const leftOut;          // with a filter: what it left out

  // For the scan alone: the cache's type is complete only in its .cpp.
  SpeedCache& speedCache();

  // The entries of each speed are counted in the speed cache as they
  // come, and go to the observations when a speed leaves the cache;
  // this hands over those of the speeds still in it. Called once, after the
  // last entry; nothing without observations.
  void handOverCounts();

 private:
  // The cache lies here in place rather than behind a pointer, since every
  // entry looks in it. The .cpp checks that the room fits it.
  static constexpr std::size_t kSpeedCacheSize = 8192;
  static constexpr std::size_t kSpeedCacheAlignment = 8;
  alignas(kSpeedCacheAlignment) unsigned char speedCacheBytes_[kSpeedCacheSize];
};

// One marker occurrence at 0-based position p of item: counts it, reads its
// fields, checks the node (StopRun, node screen) and, for an accepted entry,
// the date (StopRun, configuration-and-path screen), and advances the
// tallies; with the context's observations, notes the entry there too.
// Returns the record as far as it was read.
//
// With the context's filter, an entry that it leaves out is counted only
// in callersSeen (the entries read) and in the context's leftOut: one dated
// outside the window as outsideWindow, one that would have stopped the run
// as a bad entry (the record says leftOut; its place is the caller's to
// note). The dates of the entries outside the window are still noted.
CallRecord processEntry(std::string_view item, std::size_t p, ScanContext& context, Tallies& tallies);

// The first 0-based position at or after from where the marker stands in
// item, or std::string_view::npos. The marker is matched exactly: case
// counts and there is one blank between the words. No two occurrences
// overlap (no end of the marker is also its start), so after one at p the
// next can only stand at p + 9 or later.
std::size_t findMarker(std::string_view item, std::size_t from);

// Processes every marker occurrence of one item, each with its fields read
// relative to its own marker in the item as it was read.
void scanItem(std::string_view item, ScanContext& context, Tallies& tallies);

// Processes every entry of a plain stretch that reader returned, as the
// whole scan processes the same entries; with the context's filter, keeps
// the bad entries it leaves out as processEntry says, with their file
// offsets in badOffsets. Throws what processEntry throws, with atFault
// saying where.
void scanPlainStretch(std::string_view stretch, const StretchReader& reader, ScanContext& context, Tallies& tallies,
                      std::vector<std::uint64_t>& badOffsets, EntryAtFault& atFault);

// Prints the log-name line on row 9, reads the caller log to its end and
// processes every entry. frame is called now and then with the console
// brought up to date, so that a renderer can show the progress. With
// observations, every entry is noted there too (complete when the scan
// returns); without them the scan does no work for it. Returns the caller
// log's identity as it was opened, so that no report replaces it. When the
// scan ends on an entry (a stop, a field that cannot be read) or on an item
// above the text limit, and fault is given, *fault says where; working that
// out reads the log again, once, and only then. With an active filter (and
// leftOut), the entries that it leaves out are left out as processEntry
// says, and the bad ones kept in leftOut->bad with their lines and texts,
// all found in one more pass over the log after the scan; without one the
// scan does no work for it. A large log is scanned in parts by threads as
// settings.plan allows (analysis/log_parts.h), with the same outcome.
FileIdentity scanCallerLog(const ScanSettings& settings, Tallies& tallies, Console& con,
                           const std::function<void(const Console&)>& frame,
                           ScanObservations* observations = nullptr, ScanFault* fault = nullptr,
                           const EntryFilter* filter = nullptr, LeftOutEntries* leftOut = nullptr);

}  // namespace calloscn
