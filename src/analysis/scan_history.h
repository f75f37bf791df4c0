#pragma once
// The board's history, which no bulletin has room for: the calls by day
// (and so by month), by weekday and hour, and by node. Only a run that
// writes the JSON tallies or the web page counts it. It counts every entry
// that the speeds seen count (in the window, not left out), whatever its
// speed.

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "analysis/calendar_day.h"

namespace calloscn {

struct ScanHistory {
  std::map<CalendarDay, std::int64_t> byDay;  // entries dated with a real day, by that day
  std::int64_t noRealDay = 0;                 // entries whose date names no day of the calendar
  // Entries with an hour 0 ... 23 and a real day, by the day's weekday from
  // the calendar (Sunday first) and the hour.
  std::array<std::array<std::int64_t, 24>, 7> byWeekdayHour{};
  std::vector<std::int64_t> byNode;  // [k]: node k + 1, for nodes 1 ... item 3
  std::int64_t nodeBelowOne = 0;     // node 0 and below
};

}  // namespace calloscn
