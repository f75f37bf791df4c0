#pragma once
// What a verbose run tells the board operator of the caller log beyond the
// tallies: the speeds that no slot holds, so that the eight slots can be
// chosen from the speeds the board's callers really use, and the span of
// the entries' dates. Only a verbose run gathers them; the reports never
// read them.

#include <cstdint>
#include <map>

#include "analysis/calendar_day.h"

namespace calloscn {

struct ScanObservations {
  // Every entry that no slot counts, by the value its speed piece reads as:
  // 0 for a blank, missing or zero piece. Equal values are one speed, however
  // the pieces write them ("  2400", "2400  ", "002400").
  std::map<float, std::int64_t> uncountedSpeeds;
  CalendarDay earliestDay = 0;  // 0: no entry had a real date
  CalendarDay latestDay = 0;

  void noteSpeed(float baud, std::int64_t calls) { uncountedSpeeds[baud] += calls; }

  // An entry's date from its pieces of blanks and digits (-1 for any other
  // piece): counted when it names a real day, month 1 ... 12 and a day that
  // the month has in that year, the year piece read as 1969 ... 2068.
  void noteDate(int month, int day, int yearPiece) {
    const CalendarDay d = realDay(month, day, yearPiece);
    if (d == 0) return;
    if (earliestDay == 0 || d < earliestDay) earliestDay = d;
    if (d > latestDay) latestDay = d;
  }

  // The day that the pieces name, or 0 when they name none.
  static CalendarDay realDay(int month, int day, int yearPiece) { return dayOfDatePieces(month, day, yearPiece); }
};

}  // namespace calloscn
