// The counts, observations and progress display of parts of a caller log,
// scanned apart and added in the order of the log.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "analysis/progress_display.h"
#include "analysis/scan_observations.h"
#include "analysis/tallies.h"

namespace calloscn {
namespace {

// An entry as the display sees it: counted, and accepted when baud is set.
struct Entry {
  // The fields below matter only when this is true: displayOf reads them for accepted entries
  // alone, so seen() can leave them at their defaults.
  bool accepted;
  int node = 0;
  int hour = 0;
  std::string baud = {};
};
Entry seen() { return {false}; }
Entry accepted(int node, int hour, std::string baud) { return {true, node, hour, std::move(baud)}; }

// Runs the entries from ... to - 1 through a fresh display, as a part scanned on its own would.
// With from equal to to, it returns a display that has met nothing.
ProgressDisplay displayOf(const std::vector<Entry>& entries, std::size_t from, std::size_t to) {
  ProgressDisplay display;
  for (std::size_t i = from; i < to; ++i) {
    // Entries that are not accepted must be reported too: the tests expect lastWasAccepted to be
    // false when such an entry follows an accepted one.
    display.entrySeen();
    if (entries[i].accepted) {
      display.entryAccepted(entries[i].node, entries[i].hour, ProgressDisplay::formOf(entries[i].baud));
    }
  }
  return display;
}

// The text a row holds: all 24 bytes of its words are copied out and the first length of them
// kept, so length must lie in 0 ... 24.
std::string bytesOf(const ProgressDisplay::Row& row) {
  char bytes[24];
  std::memcpy(bytes, row.words.data(), sizeof bytes);
  return std::string(bytes, static_cast<std::size_t>(row.length));
}

// Compares the three flags and then each row twice, once as text and once as raw words.
void expectSameDisplay(const ProgressDisplay& got, const ProgressDisplay& want) {
  EXPECT_EQ(got.sawEntry, want.sawEntry);
  EXPECT_EQ(got.sawAccepted, want.sawAccepted);
  EXPECT_EQ(got.lastWasAccepted, want.lastWasAccepted);
  // Pointers to members let one loop check the same row in both displays.
  const ProgressDisplay::Row ProgressDisplay::*rows[] = {&ProgressDisplay::node, &ProgressDisplay::hour,
                                                         &ProgressDisplay::baud};
  for (const auto row : rows) {
    EXPECT_EQ(bytesOf(got.*row), bytesOf(want.*row));
    // The words also hold bytes beyond length, which bytesOf drops; these have to agree as well.
    EXPECT_EQ((got.*row).words, (want.*row).words);
  }
}

// Cuts each list of entries at every i <= j and expects the three appended parts to equal one
// display that met all entries. Four entries give 15 cuts, and the empty list gives one, made of
// three empty parts.
TEST(PartSumsTest, DisplaysOfPartsAppendedAreTheDisplayOfTheWhole) {
  struct {
    const char* name;
    std::vector<Entry> entries;
  } const cases[] = {
      {"no entry", {}},
      {"no accepted entry", {seen(), seen(), seen()}},
      {"a long form, then a shorter one",
       {accepted(100, 23, "115200"), seen(), accepted(7, 7, "2400"), seen()}},
      {"a short form, then a longer one", {accepted(7, 5, "300"), accepted(100, 23, "115200")}},
      {"forms beyond one and two words",
       {accepted(1, 1, "12345678901234567890"), seen(), accepted(-3, 99, "abcdefghij"), accepted(2, 2, "x")}},
      {"accepted entries only at the start", {accepted(12, 3, "9600"), seen(), seen(), seen()}},
  };
  for (const auto& c : cases) {
    const std::size_t n = c.entries.size();
    const ProgressDisplay whole = displayOf(c.entries, 0, n);
    // Every cut into three parts, empty parts included.
    for (std::size_t i = 0; i <= n; ++i) {
      // Starting at i keeps the parts from overlapping; j == i makes the middle part empty, and j
      // == n the last one.
      for (std::size_t j = i; j <= n; ++j) {
        SCOPED_TRACE(std::string(c.name) + ", parts cut at " + std::to_string(i) + " and " + std::to_string(j));
        ProgressDisplay parts = displayOf(c.entries, 0, i);
        parts.append(displayOf(c.entries, i, j));
        parts.append(displayOf(c.entries, j, n));
        expectSameDisplay(parts, whole);
      }
    }
  }
}

// Spells out the expected bytes, where the test above only compares two displays. A newer value
// overwrites a row from its start and the row keeps its longest length: " 100 " followed by " 7 "
// gives " 7 0 ", and "115200" followed by "2400" gives "240000".
TEST(PartSumsTest, AppendedDisplayLeavesOlderCharactersBeyondShorterValues) {
  struct {
    const char* name;
    std::vector<Entry> first, second;
    // The rows expected after the second part is appended to the first.
    std::string node, hour, baud;
    bool lastWasAccepted;
  } const cases[] = {
      {"a long form, then a shorter one",
       {accepted(100, 23, "115200"), seen()}, {accepted(7, 7, "2400"), seen()},
       " 7 0 ", " 7  ", "240000", false},
      {"a short form, then a longer one",
       {accepted(7, 5, "300")}, {accepted(100, 23, "115200")},
       " 100 ", " 23 ", "115200", true},
      {"a later part without accepted entries",
       {accepted(12, 3, "9600")}, {seen(), seen()},
       " 12 ", " 3 ", "9600", false},
      {"an earlier part without accepted entries",
       {seen()}, {accepted(12, 3, "9600")},
       " 12 ", " 3 ", "9600", true},
      {"three words of bytes",
       {accepted(1, 1, "12345678901234567890")}, {accepted(-3, 99, "abcdefghij")},
       "-3 ", " 99 ", "abcdefghij1234567890", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgressDisplay display = displayOf(c.first, 0, c.first.size());
    display.append(displayOf(c.second, 0, c.second.size()));
    // Both flags hold in every case, since at least one of the two parts has an accepted entry.
    EXPECT_TRUE(display.sawEntry);
    EXPECT_TRUE(display.sawAccepted);
    EXPECT_EQ(display.lastWasAccepted, c.lastWasAccepted);
    EXPECT_EQ(bytesOf(display.node), c.node);
    EXPECT_EQ(bytesOf(display.hour), c.hour);
    EXPECT_EQ(bytesOf(display.baud), c.baud);
  }
}

// Some cells are filled in both parts and some in only one, so the sum must add the former and
// keep the latter. In each part every table adds up to acceptedCalls, 6 in the earlier and 5 in
// the later.
TEST(PartSumsTest, TalliesOfPartsAddUp) {
  Tallies earlier;
  earlier.callsByHour[0] = 1;
  earlier.callsByHour[23] = 5;
  earlier.callsByDay[6] = 6;
  earlier.callsByBaud[0] = 2;
  earlier.callsByBaud[7] = 4;
  earlier.callersSeen = 10;
  earlier.acceptedCalls = 6;
  Tallies later;
  later.callsByHour[23] = 2;
  later.callsByHour[5] = 3;
  later.callsByDay[0] = 1;
  later.callsByDay[6] = 4;
  later.callsByBaud[7] = 5;
  later.callersSeen = 4000000000;  // beyond 32 bits
  later.acceptedCalls = 5;

  Tallies& sum = (earlier += later);
  // The operator must return its left side itself, not a copy.
  EXPECT_EQ(&sum, &earlier);
  std::array<std::int64_t, 24> hours{};
  hours[0] = 1;
  hours[5] = 3;
  // Hour 23 is filled in both parts, 5 + 2; hours 0 and 5 come from one part each.
  hours[23] = 7;
  EXPECT_EQ(earlier.callsByHour, hours);
  EXPECT_EQ(earlier.callsByDay, (std::array<std::int64_t, 7>{1, 0, 0, 0, 0, 0, 10}));
  EXPECT_EQ(earlier.callsByBaud, (std::array<std::int64_t, 8>{2, 0, 0, 0, 0, 0, 0, 9}));
  // 10 + 4000000000 is above 2147483647, so a signed 32-bit sum could not hold it.
  EXPECT_EQ(earlier.callersSeen, 4000000010);
  EXPECT_EQ(earlier.acceptedCalls, 11);
  EXPECT_EQ(later.callersSeen, 4000000000) << "the later part stays as it was";
}

// Checks first how the day ranges of two parts join, then how their speed counts add up.
TEST(PartSumsTest, ObservationsOfPartsAddUp) {
  struct Days {
    // Days are written as year, month and day in one number, so comparing numbers compares dates.
    // A 0 means no real day was met and must not win as the earliest.
    CalendarDay earliest, latest;
  };
  struct {
    const char* name;
    Days earlier, later, sum;
  } const dayCases[] = {
      {"no real day in either", {0, 0}, {0, 0}, {0, 0}},
      {"none in the earlier part", {0, 0}, {19950101, 19951231}, {19950101, 19951231}},
      {"none in the later part", {19950101, 19951231}, {0, 0}, {19950101, 19951231}},
      {"the later part spans more", {19950601, 19950701}, {19940101, 19960101}, {19940101, 19960101}},
      {"the later part lies inside", {19940101, 19960101}, {19950601, 19950701}, {19940101, 19960101}},
      {"the later part is earlier", {19990101, 20000101}, {19690301, 19690301}, {19690301, 20000101}},
  };
  for (const auto& c : dayCases) {
    ScanObservations earlier;
    earlier.earliestDay = c.earlier.earliest;
    earlier.latestDay = c.earlier.latest;
    ScanObservations later;
    later.earliestDay = c.later.earliest;
    later.latestDay = c.later.latest;
    // Each end is chosen by itself: 19990101 ... 20000101 joined with the single day 19690301
    // gives 19690301 ... 20000101.
    earlier.add(later);
    EXPECT_EQ(earlier.earliestDay, c.sum.earliest) << c.name;
    EXPECT_EQ(earlier.latestDay, c.sum.latest) << c.name;
  }

  ScanObservations earlier;
  earlier.noteSpeed(0, 1);
  earlier.noteSpeed(2400, 3);
  earlier.noteCountedSpeed(14400, 2);
  ScanObservations later;
  later.noteSpeed(2400, 2);
  later.noteSpeed(31200, 1);
  later.noteCountedSpeed(14400, 5);
  later.noteCountedSpeed(300, 4);
  earlier.add(later);
  // Speed 2400 is in both parts, 3 + 2 = 5, while 31200 is only in the later one and must be
  // inserted. Counted speeds stay in a map of their own, where 14400 reaches 2 + 5 = 7.
  EXPECT_EQ(earlier.uncountedSpeeds, (std::map<float, std::int64_t>{{0, 1}, {2400, 5}, {31200, 1}}));
  EXPECT_EQ(earlier.countedSpeeds, (std::map<float, std::int64_t>{{300, 4}, {14400, 7}}));
  // Noting speeds alone leaves the range of days empty, also after adding.
  EXPECT_EQ(earlier.earliestDay, 0);
  EXPECT_EQ(earlier.latestDay, 0);
}

}  // namespace
}  // namespace calloscn
