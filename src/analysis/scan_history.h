#pragma once
// The board's history, which no bulletin has room for: the calls by day
// (and so by month), by weekday and hour, and by node. Only a run that
// writes the JSON tallies or the web page counts it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/calendar_day.h"

namespace calloscn {

// Calls by day, each day once, in the order of the days: a log of decades
// has thousands of them, which the run hands from the scan to the JSON and
// the page, so they are kept flat rather than as a tree of nodes.
using DayCalls = std::vector<std::pair<CalendarDay, std::int64_t>>;

// Adds calls to day in days, in its place.
inline void addDayCalls(DayCalls& days, CalendarDay day, std::int64_t calls) {
  const auto at = std::lower_bound(days.begin(), days.end(), day,
                                   [](const auto& entry, CalendarDay d) { return entry.first < d; });
  if (at != days.end() && at->first == day) {
    at->second += calls;
  } else {
    days.insert(at, {day, calls});
  }
}

// It counts every entry that the speeds seen count (in the window, not
// left out), whatever its speed.
struct ScanHistory {
  DayCalls byDay;                             // entries dated with a real day, by that day
  std::int64_t noRealDay = 0;                 // entries whose date names no day of the calendar
  // Entries with an hour 0 ... 23 and a real day, by the day's weekday from
  // the calendar (Sunday first) and the hour.
  std::array<std::array<std::int64_t, 24>, 7> byWeekdayHour{};
  std::vector<std::int64_t> byNode;  // [k]: node k + 1, for nodes 1 ... item 3
  std::int64_t nodeBelowOne = 0;     // node 0 and below
};

// The calls of every month from the first to the last of the days, those
// of no call too: month is year * 100 + month, as a CalendarDay / 100.
struct MonthCalls {
  int month;
  std::int64_t calls;
};
inline std::vector<MonthCalls> callsByMonth(const DayCalls& days) {
  std::vector<MonthCalls> months;
  if (days.empty()) return months;
  const int last = days.back().first / 100;
  auto day = days.begin();
  for (int month = days.front().first / 100; month <= last; month = month % 100 == 12 ? month + 89 : month + 1) {
    std::int64_t calls = 0;
    for (; day != days.end() && day->first / 100 == month; ++day) calls += day->second;
    months.push_back({month, calls});
  }
  return months;
}

}  // namespace calloscn
