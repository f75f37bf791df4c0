#include "analysis/caller_log_scan.h"
#include "analysis/entry_scan.h"
#include "analysis/entry_stop.h"
#include "analysis/scan_context.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/scan_entries.h"
#include "support/recorded_progress.h"

namespace calloscn {
namespace {

using testing::entry;

ScanSettings testSettings() { return testing::scanTestSettings(); }

struct ItemCase {
  const char* what;
  std::string item;
  std::int64_t seen;
  std::vector<int> hours;      // hour counters advanced, one per entry counted there
  std::vector<int> days;       // weekday counters advanced
  std::vector<int> slots;      // speed slots advanced
  std::int64_t accepted;
};

const std::vector<ItemCase>& itemCases() {
  static const std::vector<ItemCase> cases = {
      {"a plain entry", "JOHN SMITH " + entry("14", "12-25-95", " 1", " 14400"), 1, {14}, {1}, {2}, 1},
      {"the marker at the start of the item", entry("03", "01-01-95", " 4", "  2400"), 1, {3}, {0}, {0}, 1},
      {"speed 0 ends the entry", entry("05", "01-01-95", " 1", "     0"), 1, {5}, {}, {}, 0},
      {"a speed that no slot holds", entry("06", "01-01-95", " 1", " 31200"), 1, {6}, {}, {}, 0},
      {"two slots hold the rate", entry("07", "01-01-95", " 1", "  9600"), 1, {7}, {0}, {1, 5}, 1},
      {"speed left-aligned with blanks after", entry("08", "01-01-95", " 1", "2400  "), 1, {8}, {0}, {0}, 1},
      {"blank node and hour pieces", entry("  ", "01-01-95", "  ", "  2400"), 1, {0}, {0}, {0}, 1},
      {"node equal to the node count", entry("09", "01-01-95", " 4", "  2400"), 1, {9}, {0}, {0}, 1},
      {"a negative node passes", entry("09", "01-01-95", "-3", "  2400"), 1, {9}, {0}, {0}, 1},
      {"the item ends right after the marker", "JOHN called at", 1, {0}, {}, {}, 0},
      {"the item ends inside the speed piece", entry("10", "01-01-95", " 1", " 14400").substr(0, 49), 1, {10}, {}, {}, 0},
      {"an hour outside 0 ... 23 is not counted", entry("24", "01-01-95", " 1", "  2400"), 1, {}, {0}, {0}, 1},
      {"a negative hour is not counted", entry("-1", "01-01-95", " 1", "  2400"), 1, {}, {0}, {0}, 1},
      {"two markers in one item are both counted",
       entry("11", "01-01-95", " 1", "  2400") + " " + entry("12", "12-25-95", " 2", "  9600"), 2, {11, 12}, {0, 1},
       {0, 1, 5}, 2},
      {"a second marker right behind the first entry of a long item",
       std::string(70, 'N') + " " + entry("01", "01-01-95", " 1", "  2400") + entry("02", "01-01-95", " 1", "  2400"), 2, {1, 2}, {0, 0},
       {0, 0}, 2},
      {"wrong case does not match", "JOHN Called at 14:32:07 on 12-25-95 using Node  1 @  14400", 0, {}, {}, {}, 0},
      {"two blanks in the marker do not match", "JOHN called  at 14:32:07 on 12-25-95 using Node  1 @  14400", 0, {}, {}, {}, 0},
      {"an item shorter than the marker", "called a", 0, {}, {}, {}, 0},
      {"a fractional day counts no weekday", entry("13", "01-.5-95", " 1", "  2400"), 1, {13}, {}, {0}, 1},
      {"a year in the 2000s", entry("15", "12-22-26", " 1", "  2400"), 1, {15}, {2}, {0}, 1},
  };
  return cases;
}

TEST(CallerLogScanTest, ItemsGiveTheseCounts) {
  const ScanSettings settings = testSettings();
  for (const ItemCase& c : itemCases()) {
    ScanContext context(settings);
    Tallies tallies;
    scanItem(c.item, context, tallies);
    Tallies expected;
    expected.callersSeen = c.seen;
    expected.acceptedCalls = c.accepted;
    for (int h : c.hours) ++expected.callsByHour[static_cast<std::size_t>(h)];
    for (int d : c.days) ++expected.callsByDay[static_cast<std::size_t>(d)];
    for (int k : c.slots) ++expected.callsByBaud[static_cast<std::size_t>(k)];
    EXPECT_EQ(tallies.callersSeen, expected.callersSeen) << c.what;
    EXPECT_EQ(tallies.acceptedCalls, expected.acceptedCalls) << c.what;
    EXPECT_EQ(tallies.callsByHour, expected.callsByHour) << c.what;
    EXPECT_EQ(tallies.callsByDay, expected.callsByDay) << c.what;
    EXPECT_EQ(tallies.callsByBaud, expected.callsByBaud) << c.what;
  }
}

TEST(CallerLogScanTest, FieldsAreReadByPositionFromTheMarker) {
  const ScanSettings settings = testSettings();
  ScanContext context(settings);
  Tallies tallies;
  const std::string item = "SOMEONE " + entry("21", "12/31/99", " 3", " 28800");
  const CallRecord r = processEntry(item, findMarker(item, 0), context, tallies);
  EXPECT_EQ(r.markerPosition, 8u);
  EXPECT_EQ(r.hour, 21);
  EXPECT_EQ(r.node, 3);
  EXPECT_EQ(r.baud, 28800.0f);
  EXPECT_EQ(r.month, 12.0f);
  EXPECT_EQ(r.day, 31.0f);
  EXPECT_EQ(r.year, 1999.0f);
  EXPECT_EQ(r.weekdayName, "Fri");
}

TEST(CallerLogScanTest, FindMarkerFindsEveryOccurrence) {
  // Long enough for the wide search and its tail, markers at odd places.
  std::string item(200, 'c');
  for (std::size_t at : {0u, 15u, 31u, 47u, 100u, 191u}) item.replace(at, 9, "called at");
  std::vector<std::size_t> found;
  for (std::size_t p = findMarker(item, 0); p != std::string_view::npos; p = findMarker(item, p + 1)) found.push_back(p);
  EXPECT_EQ(found, (std::vector<std::size_t>{0, 15, 31, 47, 100, 191}));
}

TEST(CallerLogScanTest, NodeAboveTheCountStops) {
  const ScanSettings settings = testSettings();
  ScanContext context(settings);
  Tallies tallies;
  const std::string item = entry("14", "12-25-95", " 5", "  2400");
  try {
    scanItem(item, context, tallies);
    FAIL() << "no stop";
  } catch (const EntryStop& stop) {
    EXPECT_EQ(stop.field, ScanFault::Field::node);
    EXPECT_EQ(stop.value, 5.0f);
  }
  // Counted before the node check.
  EXPECT_EQ(tallies.callersSeen, 1);
  EXPECT_EQ(tallies.callsByHour[14], 1);
  EXPECT_EQ(tallies.acceptedCalls, 0);
}

// The date is checked only for an entry that a slot counts: a month below
// 1, then a day above 31, stops the run; nothing else does.
TEST(CallerLogScanTest, BadDateStopsOnlyAnAcceptedEntry) {
  using Field = ScanFault::Field;
  struct {
    const char* date;
    Field field;  // none: no stop
    float value;
  } const cases[] = {
      {"00-01-95", Field::month, 0},  {"-1-01-95", Field::month, -1}, {".5-01-95", Field::month, 0.5f},
      {"  -01-95", Field::month, 0},  {"01-32-95", Field::day, 32},   {"12-99-95", Field::day, 99},
      {"00-32-95", Field::month, 0},  {"01-31-95", Field::none, 0},   {"99--9-95", Field::none, 0},
  };
  const ScanSettings settings = testSettings();
  for (const auto& c : cases) {
    ScanContext context(settings);
    Tallies tallies;
    EXPECT_NO_THROW(scanItem(entry("14", c.date, " 1", " 31200"), context, tallies)) << c.date;
    try {
      scanItem(entry("14", c.date, " 1", "  2400"), context, tallies);
      EXPECT_EQ(c.field, Field::none) << c.date << ": no stop";
    } catch (const EntryStop& stop) {
      EXPECT_EQ(stop.field, c.field) << c.date;
      EXPECT_EQ(stop.value, c.value) << c.date;
    }
  }
}

// The scan keeps what each speed piece means in a small cache; pieces that
// land on the same place in it must still each count as what they read.
TEST(CallerLogScanTest, ManyDistinctSpeedPiecesEachCountAsTheyRead) {
  const ScanSettings settings = testSettings();  // rates 2400, 9600, 14400, 28800 and 9600 again
  ScanContext context(settings);
  Tallies tallies;
  for (int round = 0; round < 2; ++round) {
    for (int speed = 1; speed <= 30000; speed += 7) {
      char piece[8];
      std::snprintf(piece, sizeof piece, "%6d", speed);
      scanItem(entry("10", "01-01-95", " 1", piece), context, tallies);
    }
    // The same rate written three other ways, each a piece of its own.
    for (const char* piece : {"2400  ", "002400", " 2400 "}) scanItem(entry("10", "01-01-95", " 1", piece), context, tallies);
  }
  // Of the 4286 speeds 1, 8, 15, ... 29996, only 14400 is a configured rate.
  EXPECT_EQ(tallies.callersSeen, 2 * (4286 + 3));
  EXPECT_EQ(tallies.acceptedCalls, 2 * (1 + 3));
  EXPECT_EQ(tallies.callsByBaud, (std::array<std::int64_t, 8>{6, 0, 2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(tallies.callsByDay[0], 8);  // 1 January 1995 was a Sunday
}

// What a run with observations notes of each entry: the speed of every
// entry, by the value its piece reads as, apart for those that no slot
// counts and those that a slot counts, and the span of the dates that name
// real days, of counted and uncounted entries alike.
struct NotingCase {
  const char* what;
  std::string item;
  std::map<float, std::int64_t> speeds;
  CalendarDay earliest;  // 0: no real date
  CalendarDay latest;
  std::map<float, std::int64_t> counted = {};
};

const std::vector<NotingCase>& notingCases() {
  static const std::vector<NotingCase> cases = {
      {"a counted entry", entry("14", "12-25-95", " 1", "  2400"), {}, 19951225, 19951225, {{2400.0f, 1}}},
      {"a rate in two slots counts its entry once", entry("14", "12-25-95", " 1", "  9600"), {}, 19951225, 19951225,
       {{9600.0f, 1}}},
      {"a counted entry whose item ends inside the speed piece", entry("14", "12-25-95", " 1", "9600  ").substr(0, 52),
       {}, 19951225, 19951225, {{9600.0f, 1}}},
      {"a counted entry whose date is read by the number rule", entry("14", "1.-25-95", " 1", " 14400"), {}, 0, 0,
       {{14400.0f, 1}}},
      {"counted and uncounted entries apart",
       entry("01", "03-01-95", " 1", " 31200") + " " + entry("02", "03-02-95", " 1", "  2400") + " " +
           entry("03", "03-03-95", " 1", "002400") + " " + entry("04", "03-04-95", " 1", "     0"),
       {{0.0f, 1}, {31200.0f, 1}}, 19950301, 19950304, {{2400.0f, 2}}},
      {"a speed that no slot holds", entry("14", "02-29-96", " 1", " 31200"), {{31200.0f, 1}}, 19960229, 19960229},
      {"speed 0", entry("05", "01-01-95", " 1", "     0"), {{0.0f, 1}}, 19950101, 19950101},
      {"a blank speed piece reads as 0", entry("05", "01-01-95", " 1", "      "), {{0.0f, 1}}, 19950101, 19950101},
      {"the item ends inside the speed piece", entry("10", "01-01-95", " 1", " 14400").substr(0, 49), {{1.0f, 1}},
       19950101, 19950101},
      {"the item ends right after the marker", "JOHN called at", {{0.0f, 1}}, 0, 0},
      {"the item ends inside the date", entry("10", "01-01-95", " 1", " 31200").substr(0, 29), {{0.0f, 1}}, 0, 0},
      {"29 February of a year without one", entry("14", "02-29-95", " 1", " 31200"), {{31200.0f, 1}}, 0, 0},
      {"29 February 2000", entry("14", "02-29-00", " 1", " 31200"), {{31200.0f, 1}}, 20000229, 20000229},
      {"31 April", entry("14", "04-31-95", " 1", " 31200"), {{31200.0f, 1}}, 0, 0},
      {"month 13 and day 0",
       entry("14", "13-01-95", " 1", " 31200") + " " + entry("14", "01-00-95", " 1", " 31200"), {{31200.0f, 2}}, 0,
       0},
      {"a date piece that is not digits names no day", entry("13", "01-.5-95", " 1", " 31200"), {{31200.0f, 1}}, 0,
       0},
      {"nor on a counted entry", entry("13", "01-.5-95", " 1", "  2400"), {}, 0, 0, {{2400.0f, 1}}},
      {"blanks in a date piece are skipped", entry("13", " 1- 2-95", " 1", " 31200"), {{31200.0f, 1}}, 19950102,
       19950102},
      {"one speed written three ways",
       entry("01", "03-01-95", " 1", "31200 ") + " " + entry("02", "12-31-99", " 1", "031200") + " " +
           entry("03", "01-01-00", " 1", " 31200"),
       {{31200.0f, 3}}, 19950301, 20000101},
      {"years 69 to 99 come before 00 to 68",
       entry("01", "12-31-68", " 1", " 31200") + " " + entry("02", "01-01-69", " 1", " 31200"), {{31200.0f, 2}},
       19690101, 20681231},
      {"a negative and a fractional speed",
       entry("01", "01-01-95", " 1", "  -300") + " " + entry("02", "01-01-95", " 1", "1200.5"),
       {{-300.0f, 1}, {1200.5f, 1}}, 19950101, 19950101},
      {"an hour outside 0 ... 23 is still noted", entry("99", "06-15-94", " 1", " 57600"), {{57600.0f, 1}}, 19940615,
       19940615},
  };
  return cases;
}

TEST(CallerLogScanTest, ItemsNoteTheseObservations) {
  const ScanSettings settings = testSettings();
  for (const NotingCase& c : notingCases()) {
    ScanObservations seen;
    ScanContext context(settings, &seen);
    Tallies tallies;
    scanItem(c.item, context, tallies);
    context.handOverCounts();
    EXPECT_EQ(seen.uncountedSpeeds, c.speeds) << c.what;
    EXPECT_EQ(seen.countedSpeeds, c.counted) << c.what;
    EXPECT_EQ(seen.earliestDay, c.earliest) << c.what;
    EXPECT_EQ(seen.latestDay, c.latest) << c.what;
  }
}

// The speed cache has 256 places, and a piece that lands on a taken place
// puts the other out. With 1000 distinct speeds, each seen 1, 2 or 3 times
// in rounds, pieces put each other out again and again; every entry must
// still be noted once under its speed.
std::string collidingSpeedsLog() {
  std::string log;
  for (int round = 0; round < 3; ++round) {
    for (int speed = 1; speed <= 1000; ++speed) {
      if (round > speed % 3) continue;
      char piece[8];
      std::snprintf(piece, sizeof piece, "%6d", speed);
      log += "JOHN SMITH " + entry("10", "01-01-95", " 1", piece) + "\r\n";
    }
  }
  return log;
}

std::map<float, std::int64_t> collidingSpeedsNoted() {
  std::map<float, std::int64_t> expected;
  for (int speed = 1; speed <= 1000; ++speed) expected[static_cast<float>(speed)] = speed % 3 + 1;
  return expected;
}

TEST(CallerLogScanTest, EveryUncountedEntryIsNotedThoughSpeedsCollideInTheCache) {
  const ScanSettings settings = testSettings();  // no rate below 2400
  ScanObservations seen;
  ScanContext context(settings, &seen);
  Tallies tallies;
  const std::string log = collidingSpeedsLog();
  for (std::size_t start = 0; start < log.size();) {
    const std::size_t end = log.find("\r\n", start);
    scanItem(std::string_view(log).substr(start, end - start), context, tallies);
    start = end + 2;
  }
  context.handOverCounts();
  EXPECT_EQ(tallies.callersSeen, 2000);  // 333 + 2 * 334 + 3 * 333
  EXPECT_EQ(seen.uncountedSpeeds, collidingSpeedsNoted());
}

}  // namespace
}  // namespace calloscn

#include <functional>
#include <random>

#include "support/board.h"
#include "support/current_directory.h"
#include "text/item_reader.h"
#include "system/run_error.h"

namespace calloscn {
namespace {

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

// About 700 kB of entries, a few of them (more or fewer by run) broken by
// odd characters, long stretches of text or NULs, with mixed line ends.
std::string randomLog(std::mt19937& random, int run) {
  const std::string odd[] = {"\"", std::string(1, '\0'), "\r", "\n", ",", "  ", "\t", "called at"};
  std::string log;
  while (log.size() < 700000) {
    const int kind = static_cast<int>(random() % 20);
    // Built up piece by piece: GCC 12 warns, wrongly, of an overlapping
    // copy where a literal is added in front of a temporary string here.
    std::string line = random() % 3 ? "JOHN SMITH " : "SMITH, JOHN ";
    const std::string hour = std::to_string(10 + random() % 14);
    std::string date = "0";
    date += std::to_string(1 + random() % 9);
    date += "-1";
    date += std::to_string(random() % 10);
    date += "-95";
    std::string node = " ";
    node += std::to_string(random() % 10);
    line += entry(hour, date, node, random() % 2 ? "  2400" : " 31200");
    if (kind == 0 && run % 3 == 0) line.insert(random() % line.size(), odd[random() % 8]);
    if (kind == 1 && run % 4 == 1) line.insert(random() % line.size(), std::string(17000, 'x'));
    if (kind == 2 && run % 5 == 2) line.insert(random() % line.size(), std::string(1, '\0'));
    log += line + (kind == 3 ? "\n" : kind == 4 ? "\r" : "\r\n");
  }
  return log;
}

using namespace std::string_literals;

// The scan takes plain stretches of the log whole; on every log it must
// count exactly what reading the log item by item counts.
TEST(CallerLogScanTest, WholeStretchesCountAsItemByItem) {
  ScanSettings settings = testSettings();
  settings.nodeCount = 99;
  settings.callerLogPath = "CALLERS.LOG";
  std::mt19937 random(1995);
  for (int run = 0; run < 12; ++run) {
    const std::string log = randomLog(random, run);
    testing::ScratchDir dir;
    dir.write("CALLERS.LOG", log);
    testing::InDirectory in(dir.path());

    testing::RecordedProgress scanned;
    Tallies byScan;
    const int scanStop = stopOf([&] { scanCallerLog(settings, byScan, scanned); });

    // The same scan noting what it sees must count exactly as one that
    // does not, and note what the entries read item by item give.
    testing::RecordedProgress noted;
    Tallies byNotingScan;
    ScanObservations seenByScan;
    const int notingStop = stopOf([&] { scanCallerLog(settings, byNotingScan, noted, {.observations = &seenByScan}); });

    ScanObservations seenByItem;
    ScanContext context(settings, &seenByItem);
    Tallies byItem;
    ItemReader reader;
    reader.open("CALLERS.LOG");
    const int itemStop = stopOf([&] {
      while (!reader.atEnd()) scanItem(reader.readTextView(), context, byItem);
      context.handOverCounts();
    });

    EXPECT_EQ(scanStop, itemStop) << run;
    EXPECT_EQ(byScan.callersSeen, byItem.callersSeen) << run;
    EXPECT_GT(byScan.callersSeen, 500) << run;
    EXPECT_EQ(byScan.acceptedCalls, byItem.acceptedCalls) << run;
    EXPECT_EQ(byScan.callsByHour, byItem.callsByHour) << run;
    EXPECT_EQ(byScan.callsByDay, byItem.callsByDay) << run;
    EXPECT_EQ(byScan.callsByBaud, byItem.callsByBaud) << run;
    EXPECT_EQ(testing::progressText(scanned), testing::progressText(context.progress, byItem)) << run;
    EXPECT_EQ(scanned.logName, "CALLERS.LOG") << run;

    EXPECT_EQ(notingStop, scanStop) << run;
    EXPECT_EQ(byNotingScan.callersSeen, byScan.callersSeen) << run;
    EXPECT_EQ(byNotingScan.acceptedCalls, byScan.acceptedCalls) << run;
    EXPECT_EQ(byNotingScan.callsByHour, byScan.callsByHour) << run;
    EXPECT_EQ(byNotingScan.callsByDay, byScan.callsByDay) << run;
    EXPECT_EQ(byNotingScan.callsByBaud, byScan.callsByBaud) << run;
    EXPECT_EQ(testing::progressText(noted), testing::progressText(scanned)) << run;
    if (notingStop == 0) {
      EXPECT_EQ(seenByScan.uncountedSpeeds, seenByItem.uncountedSpeeds) << run;
      EXPECT_EQ(seenByScan.countedSpeeds, seenByItem.countedSpeeds) << run;
      std::int64_t counted = 0;
      for (const auto& speed : seenByScan.countedSpeeds) counted += speed.second;
      EXPECT_EQ(counted, byScan.acceptedCalls) << run;
      EXPECT_EQ(seenByScan.earliestDay, seenByItem.earliestDay) << run;
      EXPECT_EQ(seenByScan.latestDay, seenByItem.latestDay) << run;
      EXPECT_FALSE(seenByScan.uncountedSpeeds.empty()) << run;
    }
  }
}

// The whole scan, whose usual entries take the short way past the cache.
TEST(CallerLogScanTest, TheWholeScanNotesEveryUncountedEntryThoughSpeedsCollide) {
  ScanSettings settings = testSettings();
  settings.callerLogPath = "CALLERS.LOG";
  testing::ScratchDir dir;
  dir.write("CALLERS.LOG", collidingSpeedsLog());
  testing::InDirectory in(dir.path());
  testing::RecordedProgress progress;
  Tallies tallies;
  ScanObservations seen;
  scanCallerLog(settings, tallies, progress, {.observations = &seen});
  EXPECT_EQ(tallies.callersSeen, 2000);
  EXPECT_EQ(seen.uncountedSpeeds, collidingSpeedsNoted());
  EXPECT_EQ(seen.earliestDay, 19950101);
  EXPECT_EQ(seen.latestDay, 19950101);
}

// What the scan says about the entry or item it ended on, for the line
// that tells the sysop where to look. The lines are counted in the file,
// whichever way the scan read them: whole stretches, items, quoted items
// across lines, items copied because of NULs.
TEST(CallerLogScanTest, FaultNamesTheLineAndTheFieldItEndedOn) {
  using Field = ScanFault::Field;
  using Kind = ScanFault::Kind;
  const std::string good = "JOHN SMITH " + entry("14", "12-25-95", " 1", "  2400");
  const std::string node5 = "NODE FIVE " + entry("10", "01-02-95", " 5", "  2400");
  const std::string month0 = "BAD DATE " + entry("10", "00-12-95", " 1", "  2400");
  const std::string day32 = "BAD DATE " + entry("10", "01-32-95", " 1", "  9600");
  enum Ending { kNone, kStop, kRunError };
  struct Case {
    const char* what;
    std::string log;
    Ending ending;
    Kind kind;
    std::uint64_t line;
    std::string text;
    Field field;
    std::string piece;
    std::string date;
    float value;
  };
  const std::vector<Case> cases = {
      {"a log that ends normally", good + "\r\n" + good + "\r\n", kNone, Kind::none, 0, "", Field::none, "", "", 0},
      {"a node stop, CR LF lines", good + "\r\n" + good + "\r\n" + node5 + "\r\n" + good + "\r\n", kStop,
       Kind::entry, 3, node5, Field::node, " 5", "01-02-95", 5},
      {"month 00, LF lines", good + "\n" + month0 + "\n", kStop, Kind::entry, 2, month0, Field::month, "00",
       "00-12-95", 0},
      {"day 32 after lone CRs", good + "\r\r" + day32 + "\r", kStop, Kind::entry, 3, day32, Field::day, "32",
       "01-32-95", 32},
      {"the second entry of a line", good + "," + node5 + "\r\n", kStop, Kind::entry, 1,
       good.substr(good.size() - 49) + "," + node5, Field::node, " 5", "01-02-95", 5},
      {"in a quoted item over several lines", "\"NOTE\r\n" + good + "\r\n" + node5 + "\r\n", kStop, Kind::entry, 3,
       node5, Field::node, " 5", "01-02-95", 5},
      {"NULs in the line", good + "\r\nNODE\0\0 FIVE "s + entry("10", "01-02-95", " 5", "  2400") + "\r\n", kStop,
       Kind::entry, 2, node5, Field::node, " 5", "01-02-95", 5},
      {"a speed beyond a single", good + "\r\n" + "A " + entry("10", "01-02-95", " 1", "1E99  ") + "\r\n", kRunError,
       Kind::entry, 2, "A " + entry("10", "01-02-95", " 1", "1E99  "), Field::speed, "1E99  ", "01-02-95", 0},
      {"an hour with a type mark that does not fit", "A " + entry("&%", "01-02-95", " 1", "  2400") + "\r\n",
       kRunError, Kind::entry, 1, "A " + entry("&%", "01-02-95", " 1", "  2400"), Field::hour, "&%", "01-02-95", 0},
      {"an item above the text limit", good + "\r\n" + good + "\r\n" + std::string(40000, 'x') + "\r\n", kRunError,
       Kind::refusedItem, 3, std::string(80, 'x'), Field::none, "", "", 0},
  };
  const ScanSettings base = testSettings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchDir dir;
    dir.write("CALLERS.LOG", c.log);
    testing::InDirectory in(dir.path());
    ScanSettings settings = base;
    settings.callerLogPath = "CALLERS.LOG";
    testing::RecordedProgress progress;
    Tallies tallies;
    ScanFault fault;
    Ending ending = kNone;
    try {
      scanCallerLog(settings, tallies, progress, {.fault = &fault});
    } catch (const EntryStop&) {
      ending = kStop;
    } catch (const RunError&) {
      ending = kRunError;
    }
    EXPECT_EQ(ending, c.ending);
    EXPECT_EQ(fault.kind, c.kind);
    EXPECT_EQ(fault.place.line, c.line);
    if (c.kind == Kind::refusedItem) {
      EXPECT_EQ(fault.place.text.substr(0, 80), c.text) << "the item's start";
    } else {
      EXPECT_EQ(fault.place.text, c.text);
    }
    EXPECT_EQ(fault.field, c.field);
    EXPECT_EQ(fault.piece, c.piece);
    EXPECT_EQ(fault.date, c.date);
    EXPECT_EQ(fault.value, c.value);
  }
}

// The item reader drops the blanks that end an item, so a date piece cut
// short by the item's end does not lie whole in the entry even when blanks
// follow it: the entry names no day, which -v notes and a window holds. The
// same whether the scan reads the log in plain stretches or item by item
// (a quote elsewhere in the log makes it read the items one by one).
TEST(CallerLogScanTest, BlanksEndingAnItemAreNotPartOfItsEntry) {
  const std::string dated = "A called at 23:15:42 on 06-15-00\r\n";
  struct Case {
    const char* what;
    std::string log;
    CalendarDay day;  // the day -v notes; 0: none
  } const cases[] = {
      {"the year piece whole", dated, calendarDayOf(2000, 6, 15)},
      {"one digit of the year, then a blank", "A called at 23:15:42 on 06-15-0 \r\n", 0},
      {"blanks past the scan's window of 64 characters", "A called at 23:15:42 on 06-15-0" + std::string(60, ' ') + "\r\n", 0},
      {"blanks, then a comma", "A called at 23:15:42 on 06-15-0  ,B\r\n", 0},
      {"a blank and a digit", "A called at 23:15:42 on 06-15- 0 \r\n", calendarDayOf(2000, 6, 15)},
  };
  EntryFilter window;
  window.firstDay = calendarDayOf(2000, 1, 1);
  window.lastDay = calendarDayOf(2000, 12, 31);
  for (const Case& c : cases) {
    for (const bool itemByItem : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (itemByItem ? ", item by item" : ", plain stretches"));
      testing::ScratchDir dir;
      dir.write("CALLERS.LOG", c.log + (itemByItem ? "\"\r\n" : ""));
      testing::InDirectory in(dir.path());
      ScanSettings settings = testSettings();
      settings.callerLogPath = "CALLERS.LOG";
      settings.plan.threads = 1;
      testing::RecordedProgress progress;
      Tallies tallies;
      ScanObservations seen;
      scanCallerLog(settings, tallies, progress, {.observations = &seen});
      EXPECT_EQ(seen.earliestDay, c.day);
      EXPECT_EQ(seen.latestDay, c.day);
      Tallies windowed;
      LeftOutEntries leftOut;
      scanCallerLog(settings, windowed, progress, {.filter = &window, .leftOut = &leftOut});
      EXPECT_EQ(leftOut.outsideWindow, c.day == 0 ? 1 : 0);
      EXPECT_EQ(windowed.callsByHour[23], c.day == 0 ? 0 : 1);
    }
  }
}

}  // namespace
}  // namespace calloscn
