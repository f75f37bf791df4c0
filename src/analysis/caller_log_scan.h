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

#include "analysis/progress_display.h"
#include "analysis/scan_settings.h"
#include "analysis/tallies.h"
#include "console/console.h"
#include "textio/file_identity.h"

namespace calloscn {

inline constexpr std::string_view kMarker = "called at";

// The fields of one entry, by position from the marker (p, 0-based here).
struct CallRecord {
  std::size_t markerPosition = 0;
  int hour = 0;        // 2 characters at p+10
  int node = 0;        // 2 characters at p+42
  float baud = 0;      // 6 characters at p+47
  float month = 0;     // 2 characters at p+22
  float day = 0;       // 2 characters at p+25
  float year = 0;      // 2 characters at p+28, as a year of 1969 ... 2068
  float weekdayNumber = 0;
  std::string_view weekdayName;
};

// What the scan needs besides the tallies: the settings, and the progress
// display with the print forms of the configured speeds made once.
struct ScanContext {
  explicit ScanContext(const ScanSettings& settings);
  const ScanSettings& settings;
  std::array<ProgressDisplay::Form, 8> rateForms;  // printForm of each configured rate
  ProgressDisplay progress;

  // What a speed piece means: its value and the slots whose rate it
  // equals. A log holds few distinct speed pieces, so each is worked out
  // once and kept here, keyed by its six characters.
  struct SpeedMatch {
    std::uint64_t key = 0;
    bool used = false;
    float baud = 0;
    std::uint8_t slots = 0;  // bit k: baudRates[k] equals baud (never set for baud 0)
    int firstSlot = -1;
  };
  std::array<SpeedMatch, 256> speedCache{};
  // The cache place of a speed piece, keyed by its six characters.
  SpeedMatch& speedMatchFor(std::uint64_t key) { return speedCache[(key * 0x9E3779B97F4A7C15ull) >> 56]; }
  SpeedMatch matchSpeed(float baud) const;
};

// One marker occurrence at 0-based position p of item: counts it, reads its
// fields, checks the node (StopRun, node screen) and, for an accepted entry,
// the date (StopRun, configuration-and-path screen), and advances the
// tallies. Returns the record as far as it was read.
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

// Prints the log-name line on row 9, reads the caller log to its end and
// processes every entry. frame is called now and then with the console
// brought up to date, so that a renderer can show the progress. Returns the
// caller log's identity as it was opened, so that no report replaces it.
FileIdentity scanCallerLog(const ScanSettings& settings, Tallies& tallies, Console& con,
                   const std::function<void(const Console&)>& frame);

}  // namespace calloscn
