// The board's history as the scan counts it: the day counts of a scan and
// of its parts, every date the pieces can write against the window's
// reading of them and the calendar, the weekdays against the bulletin's,
// the nodes, and the same history from a log scanned in parts as from one
// reader, with and without a filter.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "analysis/caller_log_scan.h"
#include "analysis/day_counts.h"
#include "analysis/history_counter.h"
#include "support/board.h"
#include "support/current_directory.h"
#include "support/recorded_progress.h"
#include "support/scan_entries.h"

namespace calloscn {
namespace {

using testing::entry;
using Days = DayCalls;

int slotOf(CalendarDay day) { return daySlotOf(day / 100 % 100, day % 100, day / 10000 % 100); }

TEST(DayCountsTest, CountsAddAndHandOverByDay) {
  struct Case {
    const char* what;
    std::vector<std::pair<CalendarDay, int>> counted;  // each day so many times, in this order
    std::vector<std::pair<CalendarDay, int>> added;    // a later part's
    Days expected;
    CalendarDay earliest, latest;
  };
  const std::vector<Case> cases = {
      {"nothing", {}, {}, {}, 0, 0},
      {"one day beyond 16 bits", {{19951230, 70000}}, {}, {{19951230, 70000}}, 19951230, 19951230},
      {"the first and the last day there are",
       {{20681231, 1}, {19690101, 2}},
       {},
       {{19690101, 2}, {20681231, 1}},
       19690101,
       20681231},
      {"days met backwards across 2000",
       {{20000301, 1}, {20000229, 1}, {20000101, 1}, {19991231, 3}, {19990101, 1}},
       {},
       {{19990101, 1}, {19991231, 3}, {20000101, 1}, {20000229, 1}, {20000301, 1}},
       19990101,
       20000301},
      {"a part that wraps a cell when added",
       {{19991231, 65535}, {20000101, 1}},
       {{19991231, 2}, {20100615, 5}, {19700101, 1}},
       {{19700101, 1}, {19991231, 65537}, {20000101, 1}, {20100615, 5}},
       19700101,
       20100615},
      {"a part of wrapped cells", {{19951230, 1}}, {{19951230, 131073}}, {{19951230, 131074}}, 19951230, 19951230},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DayCounts days;
    for (const auto& [day, times] : c.counted) {
      for (int k = 0; k < times; ++k) days.count(slotOf(day));
    }
    DayCounts later;
    for (const auto& [day, times] : c.added) {
      for (int k = 0; k < times; ++k) later.count(slotOf(day));
    }
    days.add(later);
    EXPECT_EQ(days.earliestDay(), c.earliest);
    EXPECT_EQ(days.latestDay(), c.latest);
    Days byDay;
    days.handOver(byDay);
    EXPECT_EQ(byDay, c.expected);
    Days again;
    days.handOver(again);
    EXPECT_TRUE(again.empty());
  }
}

// Every date the pieces can write, each piece -1 (not blanks and digits)
// ... 100: a real day exactly where the window reads one, 36525 of them
// from 1 January 1969 to 31 December 2068, the first a Wednesday and the
// last a Monday, so that each weekday has 5218 but Tuesday 5217.
TEST(HistoryCounterTest, EveryDateThePiecesCanWrite) {
  ScanHistory history;
  HistoryCounter counter(&history);
  std::int64_t entries = 0;
  Days expected;
  for (int year = -1; year <= 100; ++year) {
    for (int month = -1; month <= 100; ++month) {
      for (int day = -1; day <= 100; ++day) {
        counter.count(month, day, year, 0, 1);
        ++entries;
        if (const CalendarDay d = dayOfDatePieces(month, day, year)) addDayCalls(expected, d, 1);
      }
    }
  }
  counter.handOver(1);
  EXPECT_EQ(history.byDay.size(), 36525u);
  EXPECT_EQ(history.byDay, expected);
  EXPECT_EQ(history.byDay.begin()->first, 19690101);
  EXPECT_EQ(history.byDay.rbegin()->first, 20681231);
  EXPECT_EQ(history.noRealDay, entries - 36525);
  std::array<std::int64_t, 7> byWeekday{};
  for (std::size_t d = 0; d < 7; ++d) {
    byWeekday[d] = std::accumulate(history.byWeekdayHour[d].begin(), history.byWeekdayHour[d].end(), std::int64_t{0});
  }
  EXPECT_EQ(byWeekday, (std::array<std::int64_t, 7>{5218, 5218, 5217, 5218, 5218, 5218, 5218}));
  EXPECT_EQ(history.byWeekdayHour[3][0], 5218);  // every entry at hour 0
  EXPECT_EQ(history.byNode, std::vector<std::int64_t>{entries});
}

TEST(HistoryCounterTest, WeekdayHourAndNodeOfOneEntry) {
  struct Case {
    const char* what;
    int month, day, yearPiece, hour, node;
    CalendarDay named;    // expected: the day, 0 for none
    int weekday;          // -1: no cell
    std::size_t nodeAt;   // byNode[nodeAt] counts it, unless below
    bool belowOne;
  };
  const std::vector<Case> cases = {
      {"the Moon landing", 7, 20, 69, 20, 1, 19690720, 0, 0, false},
      {"the last day of 1999", 12, 31, 99, 23, 2, 19991231, 5, 1, false},
      {"the first of 2000", 1, 1, 0, 0, 3, 20000101, 6, 2, false},
      {"the leap day of 2000", 2, 29, 0, 12, 4, 20000229, 2, 3, false},
      {"the last day there is", 12, 31, 68, 5, 1, 20681231, 1, 0, false},
      {"hour 24: a day, no cell", 2, 29, 0, 24, 1, 20000229, -1, 0, false},
      {"hour -1: a day, no cell", 12, 30, 95, -1, 1, 19951230, -1, 0, false},
      {"month 13: no day", 13, 1, 99, 8, 1, 0, -1, 0, false},
      {"31 April: no day", 4, 31, 0, 8, 1, 0, -1, 0, false},
      {"29 February 1999: no day", 2, 29, 99, 8, 1, 0, -1, 0, false},
      {"a day piece of letters: no day", 3, -1, 0, 10, 2, 0, -1, 1, false},
      {"node 0", 11, 30, 99, 15, 0, 19991130, 2, 0, true},
      {"node -1", 11, 30, 99, 16, -1, 19991130, 2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScanHistory history;
    HistoryCounter counter(&history);
    counter.count(c.month, c.day, c.yearPiece, c.hour, c.node);
    counter.handOver(4);
    EXPECT_EQ(history.byDay, (c.named ? Days{{c.named, 1}} : Days{}));
    EXPECT_EQ(history.noRealDay, c.named ? 0 : 1);
    std::int64_t cells = 0;
    for (std::size_t d = 0; d < 7; ++d) {
      for (std::size_t h = 0; h < 24; ++h) {
        const bool here = c.weekday == static_cast<int>(d) && c.hour == static_cast<int>(h);
        EXPECT_EQ(history.byWeekdayHour[d][h], here ? 1 : 0) << d << " " << h;
        cells += history.byWeekdayHour[d][h];
      }
    }
    EXPECT_EQ(cells, c.weekday >= 0 ? 1 : 0);
    std::vector<std::int64_t> nodes(4, 0);
    if (!c.belowOne) nodes[c.nodeAt] = 1;
    EXPECT_EQ(history.byNode, nodes);
    EXPECT_EQ(history.nodeBelowOne, c.belowOne ? 1 : 0);
  }
}

// A counter holds the nodes up to the highest it met, as a part does, and
// the parts add up node by node.
TEST(HistoryCounterTest, PartsAddUpNodeByNode) {
  ScanHistory part;
  {
    HistoryCounter counter(&part);
    counter.count(1, 1, 95, 3, 2);
    counter.count(1, 1, 95, 3, 2);
  }
  EXPECT_EQ(part.byNode, (std::vector<std::int64_t>{0, 2}));
  ScanHistory whole;
  HistoryCounter counter(&whole);
  counter.count(1, 2, 95, 4, 3);
  counter.count(1, 2, 95, 4, 0);
  DayCounts partDays;
  partDays.count(slotOf(19950101));
  partDays.count(slotOf(19950101));
  counter.add(part, partDays);
  counter.handOver(5);
  EXPECT_EQ(whole.byNode, (std::vector<std::int64_t>{0, 2, 1, 0, 0}));
  EXPECT_EQ(whole.nodeBelowOne, 1);
  EXPECT_EQ(whole.byDay, (Days{{19950101, 2}, {19950102, 2}}));
  EXPECT_EQ(whole.byWeekdayHour[1][4], 2);  // 2 January 1995 was a Monday
  EXPECT_EQ(whole.byWeekdayHour[0][3], 2);  // the part's: 1 January 1995 was a Sunday
}

std::string twoDigits(int value) { return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10); }

// Every day of 1999 and 2000 with an accepted entry at an hour 0 ... 23:
// the weekday that the history counts each day under is the one the
// bulletin counts it under. 731 days from Friday 1 January 1999: 104 weeks
// and a Friday, a Saturday and a Sunday.
TEST(ScanHistoryTest, WeekdaysAreTheBulletinsForAcceptedEntries) {
  std::string log;
  int k = 0;
  for (int year : {1999, 2000}) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= daysInMonth(year, month); ++day, ++k) {
        const std::string date = twoDigits(month) + "-" + twoDigits(day) + "-" + twoDigits(year % 100);
        log += "JOHN SMITH " + entry(twoDigits(k % 24), date, " 1", "  2400") + "\r\n";
      }
    }
  }
  testing::ScratchDir dir;
  dir.write("CALLERS.LOG", log);
  testing::InDirectory in(dir.path());
  ScanSettings settings = testing::scanTestSettings();
  settings.callerLogPath = "CALLERS.LOG";
  Tallies tallies;
  testing::RecordedProgress progress;
  ScanObservations seen;
  ScanHistory history;
  scanCallerLog(settings, tallies, progress, {.observations = &seen, .history = &history});
  EXPECT_EQ(tallies.acceptedCalls, 731);
  EXPECT_EQ(tallies.callsByDay, (std::array<std::int64_t, 7>{105, 104, 104, 104, 104, 105, 105}));
  for (std::size_t d = 0; d < 7; ++d) {
    EXPECT_EQ(std::accumulate(history.byWeekdayHour[d].begin(), history.byWeekdayHour[d].end(), std::int64_t{0}),
              tallies.callsByDay[d])
        << d;
  }
  EXPECT_EQ(history.byDay.size(), 731u);
  EXPECT_EQ(seen.earliestDay, 19990101);
  EXPECT_EQ(seen.latestDay, 20001231);
}

// A log dated at random over 1969 ... 2068 and a few dates of no day, at
// every node 1 ... 4 and below, hours 0 ... 25, speeds counted and not:
// scanned in parts of 4 KiB by four threads, and by one reader.
std::string randomLog() {
  static const char* const kSpeeds[] = {"  2400", "  9600", " 33600", "     0"};
  static const char* const kNodes[] = {" 1", " 2", " 3", " 4", " 0", "-1"};
  std::uint64_t state = 1995;
  auto below = [&state](int n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
  };
  std::string log;
  for (int i = 0; i < 6000; ++i) {
    std::string date = twoDigits(1 + below(12)) + "-" + twoDigits(1 + below(31)) + "-" + twoDigits(below(100));
    if (i % 97 == 0) date = "13-01-99";                        // no month 13
    const char* speed = kSpeeds[below(4)];
    if (i % 89 == 0 && std::string(speed) == " 33600") date = "03-ab-00";  // read only when not counted
    log += (i % 3 ? "JOHN SMITH " : "SMITH, JOHN ") + entry(twoDigits(below(26)), date, kNodes[below(6)], speed) + "\r\n";
  }
  return log;
}

TEST(ScanHistoryTest, PartsCountTheOneReadersHistory) {
  testing::ScratchDir dir;
  const std::string log = randomLog();
  dir.write("CALLERS.LOG", log);
  testing::InDirectory in(dir.path());
  EntryFilter window;
  window.firstDay = 19800101;
  window.lastDay = 20191231;
  EntryFilter skipBad;
  skipBad.skipBad = true;
  struct Mode {
    const char* what;
    const EntryFilter* filter;
  };
  const Mode modes[] = {{"no filter", nullptr}, {"a window", &window}, {"--skip-bad", &skipBad}};
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.what);
    struct Outcome {
      Tallies tallies;
      ScanObservations seen;
      ScanHistory history;
      LeftOutEntries leftOut;
      int threads = 0;
    };
    auto scan = [&](const ScanPlan& plan) {
      ScanSettings settings = testing::scanTestSettings();
      settings.callerLogPath = "CALLERS.LOG";
      settings.plan = plan;
      Outcome out;
      testing::RecordedProgress progress;
      scanCallerLog(settings, out.tallies, progress,
                    {.observations = &out.seen,
                     .filter = mode.filter,
                     .leftOut = mode.filter ? &out.leftOut : nullptr,
                     .threads = &out.threads,
                     .history = &out.history});
      return out;
    };
    ScanPlan parts;
    parts.threads = 4;
    parts.processors = 4;
    parts.fromBytes = 0;
    parts.partBytes = 4096;
    ScanPlan oneReader;
    oneReader.threads = 1;
    const Outcome shared = scan(parts);
    const Outcome alone = scan(oneReader);
    EXPECT_EQ(shared.threads, 4);
    EXPECT_EQ(alone.threads, 1);
    EXPECT_EQ(shared.history.byDay, alone.history.byDay);
    EXPECT_EQ(shared.history.noRealDay, alone.history.noRealDay);
    EXPECT_EQ(shared.history.byWeekdayHour, alone.history.byWeekdayHour);
    EXPECT_EQ(shared.history.byNode, alone.history.byNode);
    EXPECT_EQ(shared.history.nodeBelowOne, alone.history.nodeBelowOne);
    EXPECT_EQ(shared.seen.earliestDay, alone.seen.earliestDay);
    EXPECT_EQ(shared.seen.latestDay, alone.seen.latestDay);
    // What adds up to what: every entry the speeds seen count, once by day
    // or without one, once by node or below node 1.
    std::int64_t speeds = 0;
    for (const auto& [baud, calls] : alone.seen.everySpeed()) speeds += calls;
    std::int64_t days = alone.history.noRealDay;
    for (const auto& [day, calls] : alone.history.byDay) days += calls;
    std::int64_t nodes = alone.history.nodeBelowOne;
    for (const std::int64_t calls : alone.history.byNode) nodes += calls;
    EXPECT_EQ(alone.history.byNode.size(), 4u);
    EXPECT_EQ(days, speeds);
    EXPECT_EQ(nodes, speeds);
    EXPECT_EQ(speeds + alone.leftOut.outsideWindow + alone.leftOut.badEntries, 6000);
    // A window of days holds no entry without a real day.
    EXPECT_EQ(alone.history.noRealDay > 0, mode.filter != &window);
    EXPECT_GT(alone.history.nodeBelowOne, 0);
    if (mode.filter == nullptr) {
      EXPECT_EQ(alone.seen.earliestDay, alone.history.byDay.begin()->first);
      EXPECT_EQ(alone.seen.latestDay, alone.history.byDay.rbegin()->first);
    }
  }
}

}  // namespace
}  // namespace calloscn
