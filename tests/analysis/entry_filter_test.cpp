// The scan with an entry filter: a window of days whose entries alone are
// counted, and leaving out the entries that would stop the run.

#include "analysis/entry_filter.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "analysis/caller_log_scan.h"
#include "analysis/entry_scan.h"
#include "analysis/entry_stop.h"
#include "analysis/scan_context.h"
#include "support/board.h"
#include "support/current_directory.h"
#include "support/recorded_progress.h"
#include "support/scan_entries.h"
#include "text/item_reader.h"
#include "system/run_error.h"

namespace calloscn {
namespace {

using namespace std::string_literals;

using testing::entry;

ScanSettings testSettings() { return testing::scanTestSettings(); }

EntryFilter windowOf(CalendarDay first, CalendarDay last, bool skipBad = false) {
  EntryFilter filter;
  filter.firstDay = first;
  filter.lastDay = last;
  filter.skipBad = skipBad;
  return filter;
}

EntryFilter skippingBad() {
  EntryFilter filter;
  filter.skipBad = true;
  return filter;
}

TEST(EntryFilterTest, ActiveOnlyWhenItLeavesSomethingOut) {
  EXPECT_FALSE(EntryFilter{}.active());
  EXPECT_TRUE(skippingBad().active());
  EXPECT_TRUE(windowOf(1, EntryFilter{}.lastDay).active());
  EXPECT_TRUE(windowOf(EntryFilter{}.firstDay, 20001231).active());
  EXPECT_TRUE(EntryFilter{}.holds(0));  // no window: an entry without a real date counts too
  EXPECT_FALSE(windowOf(1, 99991231).holds(0));
  EXPECT_TRUE(windowOf(20000101, 20000131).holds(20000101));
  EXPECT_TRUE(windowOf(20000101, 20000131).holds(20000131));
  EXPECT_FALSE(windowOf(20000101, 20000131).holds(20000201));
  EXPECT_FALSE(windowOf(20000101, 20000131).holds(19991231));
}

struct FilterCase {
  const char* what;
  EntryFilter filter;
  std::string item;
  std::vector<int> hours;  // hour counters advanced
  std::vector<int> days;   // weekday counters advanced
  std::vector<int> slots;  // speed slots advanced
  std::int64_t outside;    // left out as dated outside the window
  std::int64_t bad;        // left out as bad
  bool stops;              // a stop ends it
};

const EntryFilter k2000 = windowOf(20000101, 20001231);

const std::vector<FilterCase>& filterCases() {
  static const std::vector<FilterCase> cases = {
      {"counted within the window", k2000, entry("14", "12-25-00", " 1", " 14400"), {14}, {1}, {2}, 0, 0, false},
      {"the window's first day", k2000, entry("00", "01-01-00", " 1", "  2400"), {0}, {6}, {0}, 0, 0, false},
      {"the window's last day", k2000, entry("23", "12-31-00", " 1", "  2400"), {23}, {0}, {0}, 0, 0, false},
      {"the day before it", k2000, entry("23", "12-31-99", " 1", "  2400"), {}, {}, {}, 1, 0, false},
      {"the day after it", k2000, entry("00", "01-01-01", " 1", "  2400"), {}, {}, {}, 1, 0, false},
      {"a speed no slot holds, within: by hour", k2000, entry("09", "06-15-00", " 1", " 31200"), {9}, {}, {}, 0, 0,
       false},
      {"a speed no slot holds, outside: not even by hour", k2000, entry("09", "06-15-95", " 1", " 31200"), {}, {}, {},
       1, 0, false},
      {"31 April is no day of any window", k2000, entry("12", "04-31-00", " 1", "  2400"), {}, {}, {}, 1, 0, false},
      {"nor 29 February 2001", windowOf(20010101, 20011231), entry("12", "02-29-01", " 1", "  2400"), {}, {}, {}, 1,
       0, false},
      {"but 29 February 2000 is", k2000, entry("12", "02-29-00", " 1", "  2400"), {12}, {2}, {0}, 0, 0, false},
      {"month 13 on a speed no slot holds", k2000, entry("12", "13-01-00", " 1", " 31200"), {}, {}, {}, 1, 0, false},
      {"a fractional piece names no day", k2000, entry("12", "01-.5-00", " 1", "  2400"), {}, {}, {}, 1, 0, false},
      {"a negative piece names no day", k2000, entry("12", "01--1-00", " 1", " 31200"), {}, {}, {}, 1, 0, false},
      {"a piece with a point names no day, though it reads as 1", k2000, entry("12", "1.-15-00", " 1", "  2400"), {},
       {}, {}, 1, 0, false},
      {"a blank in a piece is skipped", k2000, entry("12", " 1-15-00", " 1", "  2400"), {12}, {6}, {0}, 0, 0, false},
      {"the item ends inside the date", k2000, entry("12", "01-15-00", " 1", " 31200").substr(0, 29), {}, {}, {}, 1,
       0, false},
      {"a node above the count stops, whatever the date", k2000, entry("12", "06-15-95", " 5", " 31200"), {}, {}, {},
       0, 0, true},
      {"month 00 on an accepted entry stops", k2000, entry("12", "00-15-00", " 1", "  2400"), {}, {}, {}, 0, 0, true},
      {"skipped: a node above the count", skippingBad(), entry("12", "06-15-95", " 5", " 31200"), {}, {}, {}, 0, 1,
       false},
      {"skipped: month 00 on an accepted entry", skippingBad(), entry("12", "00-15-95", " 1", "  2400"), {}, {}, {}, 0,
       1, false},
      {"skipped: a blank month on an accepted entry", skippingBad(), entry("12", "  -15-95", " 1", "  2400"), {}, {},
       {}, 0, 1, false},
      {"skipped: day 32 on an accepted entry", skippingBad(), entry("12", "01-32-95", " 1", "  9600"), {}, {}, {}, 0,
       1, false},
      {"skipped: day 32 read by the number rule", skippingBad(), entry("12", "1.-32-95", " 1", "  9600"), {}, {}, {},
       0, 1, false},
      {"month 00 is not bad where no slot counts the entry", skippingBad(), entry("12", "00-15-95", " 1", " 31200"),
       {12}, {}, {}, 0, 0, false},
      {"without a window every date counts, 31 April as the formula reads it", skippingBad(),
       entry("12", "04-31-01", " 1", "  2400"), {12}, {2}, {0}, 0, 0, false},
      {"bad and outside the window: bad", windowOf(20000101, 20001231, true), entry("12", "01-32-95", " 1", "  2400"),
       {}, {}, {}, 0, 1, false},
      {"a node above the count comes first", skippingBad(), entry("12", "00-15-95", " 9", "  2400"), {}, {}, {}, 0, 1,
       false},
      {"two entries in one item, one left out",
       skippingBad(),
       entry("10", "01-01-95", " 1", "  2400") + " " + entry("11", "01-01-95", " 7", "  2400"),
       {10},
       {0},
       {0},
       0,
       1,
       false},
  };
  return cases;
}

TEST(EntryFilterTest, ItemsGiveTheseCountsThroughAFilter) {
  const ScanSettings settings = testSettings();
  for (const FilterCase& c : filterCases()) {
    SCOPED_TRACE(c.what);
    LeftOutEntries leftOut;
    ScanContext context(settings, nullptr, &c.filter, &leftOut);
    Tallies tallies;
    bool stopped = false;
    try {
      scanItem(c.item, context, tallies);
    } catch (const EntryStop&) {
      stopped = true;
    }
    EXPECT_EQ(stopped, c.stops);
    if (stopped) continue;
    Tallies expected;
    for (int h : c.hours) ++expected.callsByHour[static_cast<std::size_t>(h)];
    for (int d : c.days) ++expected.callsByDay[static_cast<std::size_t>(d)];
    for (int k : c.slots) ++expected.callsByBaud[static_cast<std::size_t>(k)];
    EXPECT_EQ(tallies.callsByHour, expected.callsByHour);
    EXPECT_EQ(tallies.callsByDay, expected.callsByDay);
    EXPECT_EQ(tallies.callsByBaud, expected.callsByBaud);
    EXPECT_EQ(tallies.acceptedCalls, static_cast<std::int64_t>(c.days.size()));
    EXPECT_EQ(leftOut.outsideWindow, c.outside);
    EXPECT_EQ(leftOut.badEntries, c.bad);
    // Every entry read is counted as read, left out or not.
    EXPECT_EQ(tallies.callersSeen, c.item.find(" called at", 10) == std::string::npos ? 1 : 2);
  }
}

TEST(EntryFilterTest, TheRecordSaysWhenTheEntryWasLeftOut) {
  const ScanSettings settings = testSettings();
  const EntryFilter filter = skippingBad();
  LeftOutEntries leftOut;
  ScanContext context(settings, nullptr, &filter, &leftOut);
  Tallies tallies;
  const std::string bad = entry("12", "01-32-95", " 1", "  2400");
  const std::string good = entry("12", "01-31-95", " 1", "  2400");
  EXPECT_TRUE(processEntry(bad, 0, context, tallies).leftOut);
  EXPECT_FALSE(processEntry(good, 0, context, tallies).leftOut);
  EXPECT_EQ(tallies.acceptedCalls, 1);
}

// A filter that leaves nothing out is no filter: the scan runs as without.
TEST(EntryFilterTest, AnInactiveFilterIsNotTaken) {
  const ScanSettings settings = testSettings();
  const EntryFilter none;
  LeftOutEntries leftOut;
  ScanContext context(settings, nullptr, &none, &leftOut);
  EXPECT_EQ(context.filter, nullptr);
  EXPECT_EQ(context.leftOut, nullptr);
  Tallies tallies;
  EXPECT_THROW(scanItem(entry("12", "01-32-95", " 1", "  2400"), context, tallies), EntryStop);
}

// Bad entries over a whole scan: kept with their lines and texts, however
// the scan read them: whole stretches, items copied because of NULs, the
// second entry of a line, lone CRs and LFs.
TEST(EntryFilterTest, BadEntriesAreKeptWithTheirLinesAndTexts) {
  const std::string good = "JOHN SMITH " + entry("14", "12-25-95", " 1", "  2400");
  const std::string node5 = "NODE FIVE " + entry("10", "01-02-95", " 5", "  2400");
  const std::string month0 = "BAD DATE " + entry("10", "00-12-95", " 1", "  2400");
  const std::string day32 = "BAD DATE " + entry("10", "01-32-95", " 1", "  9600");
  const std::string nulNode = "NODE\0\0 FIVE "s + entry("10", "01-02-95", " 5", "  2400");
  const std::string log = good + "\r\n" + node5 + "\r\n" + good + "\n" + month0 + "\r\r" + day32 + "\r\n" + good +
                          "," + node5 + "\r\n" + nulNode + "\r\n" + good + "\r\n";
  struct Kept {
    std::uint64_t line;
    std::string text;
    ScanFault::Field field;
    float value;
  };
  const std::vector<Kept> expected = {
      {2, node5, ScanFault::Field::node, 5},
      {4, month0, ScanFault::Field::month, 0},
      {6, day32, ScanFault::Field::day, 32},
      {7, good.substr(good.size() - 49) + "," + node5, ScanFault::Field::node, 5},
      {8, node5, ScanFault::Field::node, 5},
  };
  testing::ScratchDir dir;
  dir.write("CALLERS.LOG", log);
  testing::InDirectory in(dir.path());
  ScanSettings settings = testSettings();
  settings.callerLogPath = "CALLERS.LOG";
  for (const bool noting : {false, true}) {
    SCOPED_TRACE(noting ? "noting" : "not noting");
    testing::RecordedProgress progress;
    Tallies tallies;
    ScanObservations seen;
    const EntryFilter filter = skippingBad();
    LeftOutEntries leftOut;
    scanCallerLog(settings, tallies, progress,
                  {.observations = noting ? &seen : nullptr, .filter = &filter, .leftOut = &leftOut});
    EXPECT_EQ(tallies.callersSeen, 9);
    EXPECT_EQ(tallies.acceptedCalls, 4);
    EXPECT_EQ(tallies.callsByHour[14], 4);
    EXPECT_EQ(tallies.callsByHour[10], 0);
    EXPECT_EQ(leftOut.badEntries, 5);
    ASSERT_EQ(leftOut.bad.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(leftOut.bad[k].kind, ScanFault::Kind::entry);
      EXPECT_EQ(leftOut.bad[k].place.line, expected[k].line);
      EXPECT_EQ(leftOut.bad[k].place.text, expected[k].text);
      EXPECT_EQ(leftOut.bad[k].field, expected[k].field);
      EXPECT_EQ(leftOut.bad[k].value, expected[k].value);
    }
  }
}

// A log whose every line is bad keeps the first kKeptBadEntries and counts
// the rest.
TEST(EntryFilterTest, OnlyTheFirstBadEntriesAreKept) {
  std::string log;
  const std::size_t lines = kKeptBadEntries + 5;
  for (std::size_t k = 0; k < lines; ++k) log += "X " + entry("10", "01-02-95", " 7", "  2400") + "\r\n";
  testing::ScratchDir dir;
  dir.write("CALLERS.LOG", log);
  testing::InDirectory in(dir.path());
  ScanSettings settings = testSettings();
  settings.callerLogPath = "CALLERS.LOG";
  testing::RecordedProgress progress;
  Tallies tallies;
  const EntryFilter filter = skippingBad();
  LeftOutEntries leftOut;
  scanCallerLog(settings, tallies, progress, {.filter = &filter, .leftOut = &leftOut});
  EXPECT_EQ(leftOut.badEntries, static_cast<std::int64_t>(lines));
  ASSERT_EQ(leftOut.bad.size(), kKeptBadEntries);
  EXPECT_EQ(leftOut.bad.front().place.line, 1u);
  EXPECT_EQ(leftOut.bad.back().place.line, kKeptBadEntries);
  EXPECT_EQ(tallies.callersSeen, static_cast<std::int64_t>(lines));
  EXPECT_EQ(tallies.callsByHour[10], 0);
}

// How a scan ended: 0 at the log's end, 1 by a stop screen, 2 by a run error.
int stopOf(const std::function<void()>& scan) {
  try {
    scan();
  } catch (const EntryStop&) {
    return 1;
  } catch (const RunError&) {
    return 2;
  }
  return 0;
}

// About 300 kB of entries dated over a month, some with bad nodes and
// dates when withBad, a few broken by odd characters or NULs, with mixed
// line ends.
std::string randomLog(std::mt19937& random, int run, bool withBad) {
  const std::string odd[] = {"\"", std::string(1, '\0'), "\r", "\n", ",", "  ", "\t", "called at"};
  const std::string speeds[] = {"  2400", " 31200", "  9600", "     0"};
  std::string log;
  while (log.size() < 300000) {
    const int kind = static_cast<int>(random() % 20);
    std::string line = random() % 3 ? "JOHN SMITH " : "SMITH, JOHN ";
    const std::string hour = std::to_string(10 + random() % 16);
    std::string date = withBad && random() % 50 == 0 ? "00" : "01";
    date += "-";
    const unsigned day = random() % (withBad ? 33 : 32);
    date += (day < 10 ? "0" : "") + std::to_string(day);
    date += "-95";
    std::string node = " ";
    node += std::to_string(random() % (withBad ? 6 : 5));
    line += entry(hour, date, node, speeds[random() % 4]);
    if (kind == 0 && run % 3 == 0) line.insert(random() % line.size(), odd[random() % 8]);
    if (kind == 2 && run % 5 == 2) line.insert(random() % line.size(), std::string(1, '\0'));
    log += line + (kind == 3 ? "\n" : kind == 4 ? "\r" : "\r\n");
  }
  return log;
}

// The whole scan takes its shortcuts through the filter too; on every log
// it must count what reading the log item by item counts, with or without
// noting what it sees.
TEST(EntryFilterTest, WholeStretchesCountAsItemByItemThroughAFilter) {
  ScanSettings settings = testSettings();
  settings.callerLogPath = "CALLERS.LOG";
  const EntryFilter filters[] = {windowOf(19950105, 19950120, true), skippingBad(), windowOf(19950110, 19950110)};
  std::mt19937 random(2000);
  for (int run = 0; run < 9; ++run) {
    SCOPED_TRACE(run);
    const EntryFilter& filter = filters[run % 3];
    const std::string log = randomLog(random, run, filter.skipBad);
    testing::ScratchDir dir;
    dir.write("CALLERS.LOG", log);
    testing::InDirectory in(dir.path());

    testing::RecordedProgress scanned;
    Tallies byScan;
    ScanObservations seenByScan;
    LeftOutEntries leftByScan;
    const int scanStop = stopOf([&] {
      scanCallerLog(settings, byScan, scanned,
                    {.observations = &seenByScan, .filter = &filter, .leftOut = &leftByScan});
    });

    testing::RecordedProgress plain;
    Tallies byPlainScan;
    LeftOutEntries leftByPlainScan;
    const int plainStop = stopOf(
        [&] { scanCallerLog(settings, byPlainScan, plain, {.filter = &filter, .leftOut = &leftByPlainScan}); });

    ScanObservations seenByItem;
    LeftOutEntries leftByItem;
    ScanContext context(settings, &seenByItem, &filter, &leftByItem);
    Tallies byItem;
    ItemReader reader;
    reader.open("CALLERS.LOG");
    const int itemStop = stopOf([&] {
      while (!reader.atEnd()) scanItem(reader.readTextView(), context, byItem);
      context.handOverCounts();
    });

    for (const Tallies* t : {&byScan, &byPlainScan}) {
      EXPECT_EQ(t->callersSeen, byItem.callersSeen);
      EXPECT_EQ(t->acceptedCalls, byItem.acceptedCalls);
      EXPECT_EQ(t->callsByHour, byItem.callsByHour);
      EXPECT_EQ(t->callsByDay, byItem.callsByDay);
      EXPECT_EQ(t->callsByBaud, byItem.callsByBaud);
    }
    EXPECT_GT(byItem.callersSeen, 1000);
    EXPECT_EQ(scanStop, itemStop);
    EXPECT_EQ(plainStop, itemStop);
    EXPECT_EQ(testing::progressText(scanned), testing::progressText(context.progress, byItem));
    EXPECT_EQ(testing::progressText(plain), testing::progressText(context.progress, byItem));
    for (const LeftOutEntries* l : {&leftByScan, &leftByPlainScan}) {
      EXPECT_EQ(l->outsideWindow, leftByItem.outsideWindow);
      EXPECT_EQ(l->badEntries, leftByItem.badEntries);
    }
    ASSERT_EQ(itemStop, 0);
    EXPECT_GT(filter.skipBad ? leftByItem.badEntries : leftByItem.outsideWindow, 100);
    if (filter.firstDay > 0) {
      EXPECT_GT(leftByItem.outsideWindow, 100);
    }
    EXPECT_EQ(seenByScan.uncountedSpeeds, seenByItem.uncountedSpeeds);
    EXPECT_EQ(seenByScan.earliestDay, seenByItem.earliestDay);
    EXPECT_EQ(seenByScan.latestDay, seenByItem.latestDay);
    ASSERT_EQ(leftByScan.bad.size(), static_cast<std::size_t>(leftByScan.badEntries));
    for (const ScanFault& bad : leftByScan.bad) {
      // Each kept entry's text holds its marker, and its line is the one
      // that holds its text.
      EXPECT_NE(bad.place.text.find("called at"), std::string::npos);
      EXPECT_GT(bad.place.line, 0u);
    }
  }
}

}  // namespace
}  // namespace calloscn
