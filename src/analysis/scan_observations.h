#pragma once
// What a run tells of the caller log beyond the tallies: its speeds with
// their entries, and the span of the entries' dates. Only a run that tells
// of them (-v, --json) gathers them; the bulletins and the statistics log
// never read them.

#include <cstdint>
#include <map>

#include "analysis/calendar_day.h"

namespace calloscn {

struct ScanObservations {
  // Every entry that no slot counts, by the value its speed piece reads as:
  // 0 for a blank, missing or zero piece. Equal values are one speed, however
  // the pieces write them ("  2400", "2400  ", "002400"). They are the
  // speeds that no slot holds, told so that the eight slots can be chosen
  // from the speeds the board's callers really use.
  std::map<float, std::int64_t> uncountedSpeeds;
  // Every entry that a slot counts, by its speed's value, each entry once
  // however many slots hold that rate. No speed is in both maps, as
  // whether a slot holds a speed depends on its value alone.
  std::map<float, std::int64_t> countedSpeeds;
  CalendarDay earliestDay = 0;  // 0: no entry had a real date
  CalendarDay latestDay = 0;

  void noteSpeed(float baud, std::int64_t calls) { uncountedSpeeds[baud] += calls; }
  void noteCountedSpeed(float baud, std::int64_t calls) { countedSpeeds[baud] += calls; }

  // Every entry by its speed's value, counted by a slot or not, for the
  // JSON tallies: the calls add up to the entries noted.
  std::map<float, std::int64_t> everySpeed() const {
    std::map<float, std::int64_t> every = uncountedSpeeds;
    for (const auto& [baud, calls] : countedSpeeds) every[baud] += calls;
    return every;
  }

  // Adds what was seen in a later part of the log.
  void add(const ScanObservations& later) {
    for (const auto& [baud, calls] : later.uncountedSpeeds) uncountedSpeeds[baud] += calls;
    for (const auto& [baud, calls] : later.countedSpeeds) countedSpeeds[baud] += calls;
    noteDay(later.earliestDay);
    noteDay(later.latestDay);
  }

  // An entry's day, as dayOfDatePieces gives it: 0, no real day, is not
  // noted.
  void noteDay(CalendarDay d) {
    if (d == 0) return;
    if (earliestDay == 0 || d < earliestDay) earliestDay = d;
    if (d > latestDay) latestDay = d;
  }
};

}  // namespace calloscn
