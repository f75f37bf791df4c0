#include "analysis/log_parts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "analysis/caller_log_scan.h"
#include "analysis/entry_stop.h"
#include "support/board.h"
#include "support/current_directory.h"
#include "support/recorded_progress.h"
#include "support/scan_entries.h"
#include "system/run_error.h"
#include "system/sysio.h"

namespace calloscn {
namespace {

using testing::entry;

ScanSettings testSettings() {
  ScanSettings s = testing::scanTestSettings();
  s.callerLogPath = "CALLERS.LOG";
  return s;
}

// A plan that cuts even a small log into parts of partBytes, on as many
// threads whatever the machine's processors.
ScanPlan partsOf(std::uint64_t partBytes, int threads = 4) {
  ScanPlan plan;
  plan.threads = threads;
  plan.processors = threads;
  plan.fromBytes = 0;
  plan.partBytes = partBytes;
  return plan;
}

ScanPlan oneReader() {
  ScanPlan plan;
  plan.threads = 1;
  return plan;
}

// Everything a scan gives: how it ended, the counts, the progress, the
// fault and what a run that tells of the log or filters it keeps.
struct Outcome {
  std::string ending;  // "end", "stop <field>", "error <number> <site>"
  Tallies tallies;
  testing::RecordedProgress progress;
  int threads = 0;
  ScanFault fault;
  ScanObservations seen;
  LeftOutEntries leftOut;
};

struct Mode {
  const char* what;
  bool noting;
  bool filtered;
  std::size_t keptBad = kKeptBadEntries;  // bad entries kept with their places
};
constexpr Mode kModes[] = {
    {"counting", false, false},
    {"noting", true, false},
    {"filtered", false, true},
    {"filtered and noting", true, true},
    // Once the list of bad entries is full, the parts only count them.
    {"filtered, three bad entries kept", false, true, 3},
};

EntryFilter testFilter() {
  EntryFilter filter;
  filter.firstDay = calendarDayOf(1995, 1, 3);
  filter.lastDay = calendarDayOf(1995, 1, 20);
  filter.skipBad = true;
  return filter;
}

Outcome scanWith(const ScanPlan& plan, const Mode& mode) {
  ScanSettings settings = testSettings();
  settings.plan = plan;
  Outcome out;
  out.leftOut.keptAtMost = mode.keptBad;
  const EntryFilter filter = testFilter();
  try {
    scanCallerLog(settings, out.tallies, out.progress,
                  {.observations = mode.noting ? &out.seen : nullptr,
                   .fault = &out.fault,
                   .filter = mode.filtered ? &filter : nullptr,
                   .leftOut = mode.filtered ? &out.leftOut : nullptr,
                   .threads = &out.threads});
    out.ending = "end";
  } catch (const EntryStop& stop) {
    out.ending = "stop " + std::to_string(static_cast<int>(stop.field));
  } catch (const RunError& e) {
    out.ending = "error " + std::to_string(e.number) + " " + std::to_string(static_cast<std::uint32_t>(e.site));
  }
  return out;
}

std::string placeText(const LinePlace& p) {
  return std::to_string(p.line) + ":" + p.text + (p.cutBefore ? "<" : "") + (p.cutAfter ? ">" : "");
}

std::string faultText(const ScanFault& f) {
  return std::to_string(static_cast<int>(f.kind)) + " " + placeText(f.place) + " " +
         std::to_string(static_cast<int>(f.field)) + " [" + f.piece + "] [" + f.date + "] " + std::to_string(f.value);
}

void expectSameOutcome(const Outcome& whole, const Outcome& parts, const std::string& where) {
  EXPECT_EQ(parts.ending, whole.ending) << where;
  EXPECT_EQ(parts.tallies.callersSeen, whole.tallies.callersSeen) << where;
  EXPECT_EQ(parts.tallies.acceptedCalls, whole.tallies.acceptedCalls) << where;
  EXPECT_EQ(parts.tallies.callsByHour, whole.tallies.callsByHour) << where;
  EXPECT_EQ(parts.tallies.callsByDay, whole.tallies.callsByDay) << where;
  EXPECT_EQ(parts.tallies.callsByBaud, whole.tallies.callsByBaud) << where;
  EXPECT_EQ(testing::progressText(parts.progress), testing::progressText(whole.progress)) << where;
  EXPECT_EQ(parts.progress.logName, whole.progress.logName) << where;
  EXPECT_EQ(faultText(parts.fault), faultText(whole.fault)) << where;
  // What the scan notes is complete only when it read the whole log; a
  // run that ended early never tells of it.
  if (whole.ending == "end") {
    EXPECT_EQ(parts.seen.uncountedSpeeds, whole.seen.uncountedSpeeds) << where;
    EXPECT_EQ(parts.seen.countedSpeeds, whole.seen.countedSpeeds) << where;
    EXPECT_EQ(parts.seen.earliestDay, whole.seen.earliestDay) << where;
    EXPECT_EQ(parts.seen.latestDay, whole.seen.latestDay) << where;
  }
  EXPECT_EQ(parts.leftOut.outsideWindow, whole.leftOut.outsideWindow) << where;
  EXPECT_EQ(parts.leftOut.badEntries, whole.leftOut.badEntries) << where;
  ASSERT_EQ(parts.leftOut.bad.size(), whole.leftOut.bad.size()) << where;
  for (std::size_t k = 0; k < whole.leftOut.bad.size(); ++k) {
    EXPECT_EQ(faultText(parts.leftOut.bad[k]), faultText(whole.leftOut.bad[k])) << where << " bad " << k;
  }
}

// Lines of entries in the host's layout, line i with hour i % 24, the i % 7 + 1st of
// January 1995 (the 1st was a Sunday), node 1 and a speed by i % 3: 2400
// (slot 1), 14400 (slot 3) or 31200 (no slot).
std::vector<std::string> patternLines(int count) {
  static const char* const kSpeeds[3] = {"  2400", " 14400", " 31200"};
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    const std::string hour = (i % 24 < 10 ? "0" : "") + std::to_string(i % 24);
    const std::string date = "01-0" + std::to_string(i % 7 + 1) + "-95";
    lines.push_back((i % 2 ? "JOHN SMITH " : "SMITH, JOHN ") + entry(hour, date, " 1", kSpeeds[i % 3]));
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string log;
  for (const std::string& line : lines) log += line + end;
  return log;
}

// The part size of these tests is 512 bytes; every line of patternLines
// is 70 or 71 bytes long with its CR LF, so the lines below are the first
// ones of a part or lie across a cut.
constexpr std::uint64_t kPartBytes = 512;

struct LogCase {
  const char* what;
  std::function<std::string()> log;
};

std::vector<LogCase> logCases() {
  auto edited = [](std::function<void(std::vector<std::string>&)> edit, std::string end = "\r\n") {
    return [edit, end] {
      std::vector<std::string> lines = patternLines(400);
      edit(lines);
      return joined(lines, end);
    };
  };
  auto withNode = [](int line, const char* node) {
    return [line, node](std::vector<std::string>& lines) { lines[line].replace(lines[line].find("Node") + 5, 2, node); };
  };
  return {
      {"plain lines", edited([](auto&) {})},
      {"lone LFs", edited([](auto&) {}, "\n")},
      {"lone CRs", edited([](auto&) {}, "\r")},
      {"no LF at the end", [] { return joined(patternLines(300)) + "JOHN " + entry("05", "01-02-95", " 1", "  2400"); }},
      {"a node stop on a part's first line", edited(withNode(8, "99"))},
      {"a node stop on the last line of the log", edited(withNode(399, " 5"))},
      {"node stops in several parts", edited([&](auto& lines) {
         for (int line : {50, 120, 121, 300}) withNode(line, "77")(lines);
       })},
      {"a day above 31 on a counted entry",
       edited([](auto& lines) { lines[37].replace(lines[37].find(" on ") + 7, 2, "32"); })},
      {"a speed piece that overflows", edited([](auto& lines) { lines[222] = "X " + entry("10", "01-02-95", " 1", "9E9999"); })},
      {"a quote in one line", edited([](auto& lines) { lines[15].insert(3, "\""); })},
      {"a quoted item across several parts", edited([](auto& lines) {
         lines[40].insert(2, "\"");
         lines[70].insert(5, "\"");
       })},
      {"a quote that is never closed", edited([](auto& lines) { lines[350].insert(0, "\""); })},
      {"a NUL inside a marker", edited([](auto& lines) { lines[100].insert(lines[100].find("called") + 6, 1, '\0'); })},
      {"a CTRL-Z ends the log", edited([](auto& lines) { lines[160].insert(20, "\x1a"); })},
      // Line 8 begins a part of 512 bytes, and every line one of 13 bytes:
      // a part that began a byte late would miss what its first byte holds.
      {"a CTRL-Z at a part's first byte", edited([](auto& lines) { lines[8].insert(0, "\x1a"); })},
      {"a quote at a part's first byte", edited([](auto& lines) { lines[8].insert(0, "\""); })},
      {"the marker at a part's first byte",
       edited([](auto& lines) { lines[8] = entry("23", "01-05-95", " 2", "  2400"); })},
      {"an item above the text limit", edited([](auto& lines) { lines[90] += std::string(40000, 'x'); })},
      {"a long line within the limit", edited([](auto& lines) { lines[90] += std::string(20000, 'x'); })},
      {"a line longer than a thread's buffer", edited([](auto& lines) {
         std::string longLine;
         while (longLine.size() < 300000) longLine += std::string(1000, 'y') + ",";
         lines[200] = longLine + lines[200];
       })},
      {"many bad entries, many speeds", edited([](auto& lines) {
         for (std::size_t i = 0; i < lines.size(); i += 2) {
           lines[i].replace(lines[i].find("Node") + 5, 2, "88");
           lines[i + 1].replace(lines[i + 1].find(" @ ") + 3, 6, " " + std::to_string(10000 + i));
         }
       })},
      {"a random log", [] {
         std::mt19937 random(2026);
         std::vector<std::string> lines = patternLines(600);
         const std::string odd[] = {"\"", std::string(1, '\0'), "\r", "\n", ",", "  ", "\x1a", "called at", "Node 66"};
         for (int k = 0; k < 12; ++k) {
           std::string& line = lines[random() % lines.size()];
           line.insert(random() % line.size(), odd[random() % 9]);
         }
         return joined(lines);
       }},
  };
}

// A log cut into parts, however small and wherever the cuts fall, ends as
// the log read by one reader ends: the same counts, screen, fault, notes
// and entries left out.
TEST(LogPartsTest, PartsEndAsOneReaderEnds) {
  for (const LogCase& c : logCases()) {
    testing::ScratchDir dir;
    const std::string log = c.log();
    dir.write("CALLERS.LOG", log);
    testing::InDirectory in(dir.path());
    EXPECT_GT(partThreads(partsOf(kPartBytes), log.size()), 1) << c.what;
    for (const Mode& mode : kModes) {
      const Outcome whole = scanWith(oneReader(), mode);
      // Parts of 13 bytes, shorter than any line, put a cut before every
      // line and leave parts with no line start in them; a log of long
      // lines is cut more coarsely, as each cut looks for the next line
      // start.
      const std::vector<std::uint64_t> partSizes = log.size() < 65536 ? std::vector<std::uint64_t>{13, 97, kPartBytes, 8192}
                                                                       : std::vector<std::uint64_t>{4096, 65536};
      EXPECT_EQ(whole.threads, 1) << c.what;
      for (const std::uint64_t partBytes : partSizes) {
        for (const int threads : {2, 3}) {
          const Outcome parts = scanWith(partsOf(partBytes, threads), mode);
          EXPECT_GT(parts.threads, 1) << c.what;  // fewer than asked when there are fewer parts
          expectSameOutcome(whole, parts,
                            std::string(c.what) + ", " + mode.what + ", parts of " + std::to_string(partBytes) +
                                ", " + std::to_string(threads) + " threads");
        }
      }
    }
  }
}

// The counts and screen of a log scanned in parts, worked out from the
// pattern's lines: 5040 entries, 210 at each hour; two of every three at
// a configured speed, 480 of those on each weekday, 1680 in slot 1 and as
// many in slot 3. A node stop ends the scan at its entry, with the counts
// of the entries before it and its own entry seen.
TEST(LogPartsTest, PartsCountTheLog) {
  struct Case {
    const char* what;
    int stopLine;  // 0-based; -1: none
    std::string ending;
    std::int64_t seen;
    std::int64_t accepted;
    std::uint64_t faultLine;
  };
  const Case cases[] = {
      {"the whole log", -1, "end", 5040, 3360, 0},
      // Entries 0 ... 2999 counted, 2000 of them accepted; entry 3000 seen.
      {"a node stop in the middle", 3000, "stop 2", 3001, 2000, 3001},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = patternLines(5040);
    if (c.stopLine >= 0) lines[c.stopLine].replace(lines[c.stopLine].find("Node") + 5, 2, "99");
    testing::ScratchDir dir;
    dir.write("CALLERS.LOG", joined(lines));
    testing::InDirectory in(dir.path());
    const Outcome out = scanWith(partsOf(1000, 4), kModes[0]);
    EXPECT_EQ(out.ending, c.ending) << c.what;
    EXPECT_EQ(out.tallies.callersSeen, c.seen) << c.what;
    EXPECT_EQ(out.tallies.acceptedCalls, c.accepted) << c.what;
    EXPECT_EQ(out.fault.place.line, c.faultLine) << c.what;
    EXPECT_EQ(out.threads, 4) << c.what;
    EXPECT_EQ(out.progress.tallies.callersSeen, c.seen) << c.what;
    if (c.stopLine < 0) {
      for (int h = 0; h < 24; ++h) EXPECT_EQ(out.tallies.callsByHour[h], 210) << h;
      for (int d = 0; d < 7; ++d) EXPECT_EQ(out.tallies.callsByDay[d], 480) << d;
      EXPECT_EQ(out.tallies.callsByBaud, (std::array<std::int64_t, 8>{1680, 0, 1680, 0, 0, 0, 0, 0}));
      // The last entry (5039) is at no slot's speed; the last accepted one
      // (5038) was at hour 22, 14400 baud, after 2400-baud ones: the
      // rows keep what the longest values left beyond shorter ones.
      EXPECT_EQ(testing::rowText(out.progress.rows.baud), " 14400 ");
      EXPECT_EQ(testing::rowText(out.progress.rows.hour), " 22 ");
      EXPECT_FALSE(out.progress.rows.lastWasAccepted);
    }
  }
}

// The default plan shares a large log among every processor: 64 MiB of
// entries on a machine of four processors is read in parts by four
// threads, and counted as the pattern says.
TEST(LogPartsTest, ADefaultRunReadsALargeLogOnEveryProcessor) {
  const std::vector<std::string> lines = patternLines(5040);  // 30 days' worth of hours, 70 or 71 bytes a line
  const std::string block = joined(lines);
  const std::size_t blocks = (64u << 20) / block.size() + 1;
  std::string log;
  log.reserve(blocks * block.size());
  for (std::size_t k = 0; k < blocks; ++k) log += block;
  testing::ScratchDir dir;
  dir.write("CALLERS.LOG", log);
  testing::InDirectory in(dir.path());
  ScanPlan plan;  // the default plan ...
  plan.processors = 4;  // ... on a machine of four processors
  const Outcome out = scanWith(plan, kModes[0]);
  EXPECT_EQ(out.ending, "end");
  EXPECT_EQ(out.threads, 4);
  const auto perBlock = static_cast<std::int64_t>(blocks);
  EXPECT_EQ(out.tallies.callersSeen, 5040 * perBlock);
  for (int h = 0; h < 24; ++h) EXPECT_EQ(out.tallies.callsByHour[h], 210 * perBlock) << h;
  EXPECT_EQ(out.tallies.callsByBaud, (std::array<std::int64_t, 8>{1680 * perBlock, 0, 1680 * perBlock, 0, 0, 0, 0, 0}));
}

// The parts that the threads scanned are added as they scanned them: the
// item reader reads again only what is not plain and the bytes after the
// last line start, so on a plain log ending in CR LF it reads none with
// read(), where one reader reads them all. A part whose start the threads
// and the adding-up disagreed on would be read again by the item reader,
// with the same counts but none of the threads' work.
TEST(LogPartsTest, ThePartsTheThreadsScannedAreNotReadAgain) {
  const std::string block = joined(patternLines(5040));  // 5040 entries
  std::string log;
  for (int k = 0; k < 24; ++k) log += block;  // above 8 MiB, beyond the default plan's 4 MiB
  testing::ScratchDir dir;
  dir.write("CALLERS.LOG", log);
  testing::InDirectory in(dir.path());
  ScanPlan defaultPlan;
  defaultPlan.processors = 4;
  struct Case {
    const char* what;
    ScanPlan plan;
    int threads;
    std::uint64_t bytesRead;  // by the item reader, with read()
  };
  const Case cases[] = {
      {"one reader", oneReader(), 1, log.size()},
      {"parts of 64 KiB on 4 threads", partsOf(64u << 10, 4), 4, 0},
      {"parts of 1 MiB on 2 threads", partsOf(1u << 20, 2), 2, 0},
      {"the default plan on four processors", defaultPlan, 4, 0},
  };
  static std::atomic<std::uint64_t> bytesRead;
  const SysCallsGuard guard;
  sysCalls().read = [](int fd, void* buf, size_t count) -> ssize_t {
    const ssize_t n = realSysCalls().read(fd, buf, count);
    if (n > 0) bytesRead += static_cast<std::uint64_t>(n);
    return n;
  };
  for (const Case& c : cases) {
    bytesRead = 0;
    const Outcome out = scanWith(c.plan, kModes[0]);
    EXPECT_EQ(out.ending, "end") << c.what;
    EXPECT_EQ(out.threads, c.threads) << c.what;
    EXPECT_EQ(out.tallies.callersSeen, 5040 * 24) << c.what;
    EXPECT_EQ(out.tallies.acceptedCalls, 3360 * 24) << c.what;
    EXPECT_EQ(bytesRead.load(), c.bytesRead) << c.what;
  }
}

}  // namespace
}  // namespace calloscn
